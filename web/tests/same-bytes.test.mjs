// converter.js in Node against the native command line: the same settings
// must give the same bytes (and table name) and the same warning lines, the
// same refusals the same message, and reading a table back the same summary
// or the same problems.
//
//   node web/tests/same-bytes.test.mjs     (after web/build.sh and a native build)
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';
import { execFileSync } from 'node:child_process';

import {
  cliArgs, projectFixes, requireBuilt, root, runCli, site, tempDir, testFonts, writeCollection,
} from './lib/common.mjs';
import { battery, pictureBmp, picturePgm, picturePng } from './lib/pictures.mjs';

requireBuilt();
const { createConverter } = await import(path.join(site, 'converter.js'));

const dejavu = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const dejavuBold = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf';
const dejavuMono = '/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf';
const liberationSerif = '/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf';
const freeSansCff = '/usr/share/fonts/opentype/freefont/FreeSans.otf';
const pcf = '/usr/share/fonts/X11/misc/6x13.pcf.gz';
const fixture = path.join(testFonts, 'fixture.bdf');
const codePages = path.join(testFonts, 'codepages.bdf');
const work = tempDir('fc-web-same-bytes-');
// Made at test time like the native tests make it: no Unicode cmap, a
// Microsoft Symbol one and a Macintosh one that disagrees.
const symbolFont = path.join(work, 'symbol.ttf');

// DejaVu Sans, DejaVu Serif and DejaVu Sans Bold in one collection.
const collection = path.join(work, 'dejavu.ttc');
writeCollection(collection, [dejavu, '/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf', dejavuBold]);

const STYLES = ['Regular', 'Bold', 'Italic', 'Bold Italic'];
const fixtureGlyphs = '32 - 33, 65, 87, 95, 106, 124';

const conversions = [
  // Every style on an outline font, in both scans: bold and italic simulated.
  ...STYLES.flatMap((style) => [false, true].map((scanX) => ({ font: dejavu, options: { size: 12, style, scanX } }))),
  // A real bold face, Cdata.
  { font: dejavuBold, options: { size: 11, style: 'Bold', cdata: true } },
  // Fixed width in both scans, and with the other table form.
  { font: dejavuMono, options: { size: 10, fixedWidth: true } },
  { font: dejavuMono, options: { size: 10, fixedWidth: true, scanX: true, cdata: true } },
  { font: liberationSerif, options: { size: 14, style: 'Italic', fixedWidth: true, range: '32 - 255' }, warned: true },
  // OpenType with CFF outlines, every code.
  { font: freeSansCff, options: { size: 16, style: 'Bold Italic', range: '32 - 255' }, warned: true },
  // A gzip-compressed PCF bitmap font at its one size (13 pixels).
  { font: pcf, options: { size: 10, range: '32 - 255', scanX: true }, warned: true },
  // Code pages: the characters drawn for 128-255, and the 8-bit text. Codes
  // a code page leaves undefined, or the font has no glyph for, are warned of.
  { font: dejavu, options: { size: 10, codePage: 1251, range: '32 - 255' }, warned: true },
  { font: dejavu, options: { size: 10, codePage: 1250, range: '$A0 - $FF', cdata: true } },
  { font: codePages, options: { size: 6, codePage: 874, range: '32 - 255' }, warned: true },
  { font: codePages, options: { size: 6, codePage: 1258, range: '128 - 255', scanX: true }, warned: true },
  // The hand-made fixtures: every table form of the golden files, pixel depths,
  // a family name with control characters, a blank far wider than its ink
  // (each has glyphs for a few codes only: the default range warns).
  { font: fixture, options: { size: 9 }, warned: true },
  { font: fixture, options: { size: 9, cdata: true, range: fixtureGlyphs } },
  { font: fixture, options: { size: 9, scanX: true, range: fixtureGlyphs } },
  { font: fixture, options: { size: 9, fixedWidth: true, range: fixtureGlyphs } },
  { font: fixture, options: { size: 9, cdata: true, scanX: true, fixedWidth: true, range: fixtureGlyphs } },
  ...['depth-1.bdf', 'depth-2.bdf', 'depth-4.bdf', 'depth-8.bdf', 'control-name.bdf', 'wide-blank.bdf']
    .map((name) => ({ font: path.join(testFonts, name), options: { size: 9 }, warned: true })),
  // Texts as typed: a hex size (the table's name repeats it), another dpi.
  { font: dejavu, options: { size: '$0C', dpi: 120 } },
  { font: dejavu, options: { size: 7, dpi: 72, range: '48 - 57' } },
  // A symbol font draws its own glyphs for the codes, whatever the code page.
  { font: symbolFont, options: { size: 20, range: '65 - 66', codePage: 1253 } },
  // One face of a collection, by its family and by its number.
  { font: collection, options: { size: 12, face: 'DejaVu Serif' } },
  { font: collection, options: { size: 11, face: '2', cdata: true, range: '65 - 90' } },
  // Tables written with warnings: codes the font has no glyph for, and
  // ranges that may not select what was meant.
  { font: fixture, options: { size: 9, range: '32 - 126' }, warned: true },
  { font: fixture, options: { size: 9, range: '65, 87, 200-210' }, warned: true },
  { font: dejavu, options: { size: 8, range: '0 - 40' }, warned: true },
  { font: dejavu, options: { size: 8, range: '65, 300', scanX: true }, warned: true },
  { font: dejavu, options: { size: 8, range: '126 - 32' }, warned: true },
  // Inverted glyphs, in both scans and both forms.
  { font: fixture, options: { size: 9, invert: true, range: fixtureGlyphs } },
  { font: dejavu, options: { size: 12, invert: true, scanX: true, cdata: true, range: '32 - 90' } },
];

const refusals = [
  // Usage errors (the command line exits with 2).
  { font: dejavu, options: { size: 'abc' } },
  { font: dejavu, options: { style: 'Bolt' } },
  { font: dejavu, options: { codePage: 437 } },
  { font: dejavu, options: { codePage: 'abc' } },
  { font: dejavu, options: { dpi: 20 } },
  { font: dejavu, options: { size: 0 } },
  { font: dejavu, options: { size: 800 } },
  { font: dejavu, options: { size: 'abc', dpi: 20, style: 'Bolt' } },
  // Conversions that fail (exit 1), some after warnings.
  { font: dejavu, options: { size: 72 } },
  { font: dejavu, options: { range: '300 - 400' } },
  { font: dejavu, options: { range: '32-126' } },
  { font: fixture, options: { size: 9, range: '126 - 32' } },
  { font: path.join(testFonts, 'not-a-font.ttf'), options: {} },
  { font: dejavu, options: { range: '32' } },
  { font: fixture, options: { size: 12 } },
  { font: path.join(testFonts, 'tall.bdf'), options: { size: 36, fixedWidth: true, range: '32 - 72, 74 - 76, 78 - 255' } },
];

// The command line's stderr as lines, without the program's name: warnings
// and the error (and its usage hint) apart.
function cliMessages(err) {
  const lines = err.split('\n').filter(Boolean);
  const warning = 'font-converter-cli: warning: ';
  return {
    warnings: lines.filter((l) => l.startsWith(warning)).map((l) => l.slice(warning.length)),
    errors: lines.filter((l) => !l.startsWith(warning) && l.startsWith('font-converter-cli: '))
      .map((l) => l.slice('font-converter-cli: '.length)),
  };
}

function label({ font, options }) {
  return `${path.basename(font)} ${JSON.stringify(options)}`;
}

let converter;
before(async () => {
  // Debian's interpreter, where python3-fonttools is installed.
  const python = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
  execFileSync(python, [path.join(testFonts, 'make-symbol-font.py'), symbolFont]);
  converter = await createConverter();
});

describe('convert() gives the command line\'s bytes and warnings', () => {
  for (const c of conversions) {
    test(label(c), () => {
      const fontBytes = readFileSync(c.font);
      const got = converter.convert(fontBytes, { ...c.options, fileName: path.basename(c.font) });

      const cli = runCli(cliArgs(path.basename(c.font), c.options), { cwd: path.dirname(c.font) });
      assert.equal(cli.status, 0, cli.err);
      assert.ok(got.bytes instanceof Uint8Array);
      assert.ok(Buffer.from(got.bytes).equals(cli.out),
        `bytes differ from the command line's (${got.bytes.length} vs ${cli.out.length} bytes)`);
      // Every line of its standard error is a warning, word for word.
      assert.equal(got.warnings.map((w) => `font-converter-cli: warning: ${w}\n`).join(''), cli.err);
      assert.equal(got.warnings.length > 0, Boolean(c.warned), JSON.stringify(got.warnings));

      // A batch of one names its file after the table, as Download does.
      const dir = tempDir('fc-web-cli-');
      const batch = runCli([...cliArgs(path.basename(c.font), c.options), '--output-dir', dir], { cwd: path.dirname(c.font) });
      assert.equal(batch.status, 0, batch.err);
      assert.deepEqual(readdirSync(dir), [`${got.tableName}.inc`]);
      assert.match(got.tableName, /^[A-Za-z0-9_]+$/);
    });
  }
});

// The display's settings: a size in pixels, glyphs from the font and from
// another font file (handed over as bytes), steady digits, a program's
// characters and a budget; the same bytes, warnings and refusals.
describe('the display\'s settings give the command line\'s bytes', () => {
  const display = path.join(testFonts, 'display.bdf');
  const icons = 'display-icons.bdf';
  // A symbol font named by its whole path, as a glyph setting may name it.
  const symbols = '/usr/share/fonts/opentype/urw-base35/D050000L.otf';
  // Pictures by their whole paths, handed over as bytes as font files are.
  const png = path.join(work, 'battery.png'), bmp = path.join(work, 'battery.bmp'), strip = path.join(work, 'strip.pgm');
  writeFileSync(png, picturePng(battery));
  writeFileSync(bmp, pictureBmp(battery));
  writeFileSync(strip, picturePgm(['#..##.', '#.#..#', '##...#']));
  const glyphFonts = {
    [icons]: readFileSync(path.join(testFonts, icons)), [symbols]: readFileSync(symbols),
    [png]: readFileSync(png), [bmp]: readFileSync(bmp), [strip]: readFileSync(strip),
  };
  // All of them at once on an outline font: a degree sign of its own, two
  // icons of a symbol font, steady digits, a program and a budget.
  const combined = {
    size: '16px', program: true, glyphs: ['176=U+00B0', `129-130=${symbols}:U+0048-U+0049`], tabularDigits: true,
  };
  const programFile = path.join(work, 'main.bas');
  const programText = 'Print "23\u00b0 ", 128\r\nREM "A"\r\nPrint "\u2192" \' "B"\r\n';
  const cases = [
    { font: dejavu, options: { size: '16px' } },
    { font: dejavu, options: { size: '9px', range: '48 - 57', tabularDigits: true, scanX: true } },
    { font: pcf, options: { size: '13px', range: '32 - 126' } },
    // A bitmap font in italic: its rows slant, the same on the page.
    { font: pcf, options: { size: '13px', range: '65 - 90', style: 'Italic' } },
    { font: display, options: { size: '12px', range: '48, 49, 55', glyphs: [`128-129=${icons}:U+E000-U+E001`, '130=U+00B0'] } },
    { font: display, options: { size: '12px', range: '48, 49, 55, 106', budget: '56', tabularDigits: true, cdata: true } },
    { font: dejavu, options: { size: '12px', program: true, glyphs: ['128=U+2192'] }, warned: true },
    { font: dejavu, options: { size: '12px', program: true, range: '65 - 70' }, warned: true },
    { font: dejavu, options: { size: '16px', glyphs: ['128=U+00B0', `129=${png}`] } },
    { font: display, options: { size: '12px', range: '48', glyphs: [`130-132=${strip}@top`, `133=${bmp}@-1`] } },
    { font: dejavu, options: { ...combined, budget: '700' }, warned: true },
    { font: dejavu, options: { ...combined, range: '32 - 126', budget: '3000', scanX: true }, warned: true },
  ];
  for (const c of cases) {
    test(label(c), () => {
      writeFileSync(programFile, programText);
      const { program, ...options } = c.options;
      const args = cliArgs(path.basename(c.font), options);
      const web = { ...options, fileName: path.basename(c.font), glyphFonts };
      if (program) {
        args.push('--range-from', programFile);
        web.program = readFileSync(programFile);
        web.programName = programFile;
      }
      const got = converter.convert(readFileSync(c.font), web);
      const cli = runCli(args, { cwd: path.dirname(c.font) === testFonts ? testFonts : path.dirname(c.font) });
      assert.equal(cli.status, 0, cli.err);
      assert.ok(Buffer.from(got.bytes).equals(cli.out),
        `bytes differ from the command line's (${got.bytes.length} vs ${cli.out.length} bytes)`);
      assert.equal(got.warnings.map((w) => `font-converter-cli: warning: ${w}\n`).join(''), cli.err);
      assert.equal(got.warnings.length > 0, Boolean(c.warned), JSON.stringify(got.warnings));
      assert.match(got.tableName, options.size.endsWith('px') ? /_\d+px$/ : /_\d+$/);
      // The flash size the budget counts: the table's header, index and glyph bytes.
      assert.equal(got.flashBytes, converter.check(got.bytes).summary.match(/([\d,]+) bytes$/)[1].replace(/,/g, '') * 1);
    });
  }

  test('all of them at once over the budget: the command line\'s refusal', () => {
    writeFileSync(programFile, programText);
    const { program, ...options } = { ...combined, budget: '150' };
    const cli = runCli([...cliArgs(path.basename(dejavu), options), '--range-from', programFile], { cwd: path.dirname(dejavu) });
    assert.equal(cli.status, 1);
    assert.throws(() => converter.convert(readFileSync(dejavu), {
      ...options, fileName: path.basename(dejavu), glyphFonts, program: readFileSync(programFile), programName: programFile,
    }), (e) => {
      assert.equal(e.message, cliMessages(cli.err).errors[0]);
      assert.match(e.message, /over the budget of 150 bytes/);
      assert.deepEqual(e.warnings, cliMessages(cli.err).warnings);
      return true;
    });
  });

  test('a bitmap font\'s own sizes, and the refusals', () => {
    assert.deepEqual(converter.fontSizes(readFileSync(display), 'display.bdf'), { scalable: false, pixels: [12], gridEm: 0 });
    assert.deepEqual(converter.fontSizes(readFileSync(pcf), '6x13.pcf.gz'), { scalable: false, pixels: [13], gridEm: 0 });
    assert.equal(converter.fontSizes(readFileSync(dejavu), 'DejaVuSans.ttf').scalable, true);
    assert.equal(converter.fontSizes(readFileSync(dejavu), 'DejaVuSans.ttf').gridEm, 0);
    // An outline drawn on a 16-pixel grid lists its own sizes as a bitmap font does.
    const unifont = '/usr/share/fonts/opentype/unifont/unifont.otf';
    if (existsSync(unifont)) {
      assert.deepEqual(converter.fontSizes(readFileSync(unifont), 'unifont.otf'),
        { scalable: true, pixels: [16, 32, 48], gridEm: 16 });
    }
    const refused = [
      { size: '12px', range: '48, 49, 55, 106', budget: '49' },
      { size: '10' },
      { size: '12px', glyphs: [`128=${icons}:U+E009`] },
      { size: '12px', glyphs: ['128-130=U+41-U+42'] },
    ];
    for (const options of refused) {
      const cli = runCli(cliArgs('display.bdf', options), { cwd: testFonts });
      assert.notEqual(cli.status, 0);
      const said = cliMessages(cli.err);
      assert.throws(() => converter.convert(readFileSync(display), { ...options, fileName: 'display.bdf', glyphFonts }),
        (e) => {
          assert.equal(e.message, said.errors[0]);
          assert.equal(e.kind, cli.status === 2 ? 'usage' : 'conversion');
          return true;
        });
    }
  });
});

describe('a collection\'s faces', () => {
  test('fontFaces() lists them as --face names them, and a face the file lacks is refused alike', () => {
    const bytes = readFileSync(collection);
    assert.deepEqual(converter.fontFaces(bytes, 'dejavu.ttc'), [
      { name: 'DejaVu Sans Book', family: 'DejaVu Sans', style: 'Book' },
      { name: 'DejaVu Serif', family: 'DejaVu Serif', style: 'Book' },
      { name: 'DejaVu Sans Bold', family: 'DejaVu Sans', style: 'Bold' },
    ]);
    assert.equal(converter.fontFaces(readFileSync(dejavu), 'DejaVuSans.ttf').length, 1);
    // The command line's warning names them alike.
    const cliNamed = runCli(cliArgs('dejavu.ttc', { size: 12 }), { cwd: work });
    assert.match(cliNamed.err, /holds 3 faces: 0 'DejaVu Sans Book', 1 'DejaVu Serif', 2 'DejaVu Sans Bold'/);
    // A .fon's faces are one family: its number picks one, with the sizes in the list.
    const sserife = '/usr/share/wine/fonts/sserife.fon';
    if (existsSync(sserife)) {
      const options = { size: '16px', face: '2', range: '65 - 90' };
      const got = converter.convert(readFileSync(sserife), { ...options, fileName: 'sserife.fon' });
      const cli = runCli(cliArgs('sserife.fon', options), { cwd: path.dirname(sserife) });
      assert.equal(cli.status, 0, cli.err);
      assert.ok(Buffer.from(got.bytes).equals(cli.out));
    }
    for (const options of [{ size: 12, face: 'Nope' }, { size: 12, face: 'DejaVu Sans' }, { size: 12, face: '7' }]) {
      const cli = runCli(cliArgs('dejavu.ttc', options), { cwd: work });
      assert.equal(cli.status, 1);
      assert.throws(() => converter.convert(bytes, { ...options, fileName: 'dejavu.ttc' }), (e) => {
        assert.equal(e.message, cliMessages(cli.err).errors[0]);
        return true;
      });
    }
  });
});

describe('the settings schema: each setting\'s page key is its command-line option', () => {
  test('every flag on its own, and every flag at once, give the option\'s bytes', () => {
    const flags = converter.settingsSchema.filter((e) => e.kind === 'flag');
    assert.ok(flags.some((e) => e.key === 'invert' && e.option === '--invert'));
    const fontBytes = readFileSync(fixture);
    for (const chosen of [...flags.map((e) => [e]), flags]) {
      const options = { size: 9, range: fixtureGlyphs };
      for (const e of chosen) options[e.key] = true;
      const got = converter.convert(fontBytes, { ...options, fileName: 'fixture.bdf' });
      const args = ['--font-file', 'fixture.bdf', '--size', '9', '--range', fixtureGlyphs, ...chosen.map((e) => e.option)];
      const cli = runCli(args, { cwd: testFonts });
      assert.equal(cli.status, 0, cli.err);
      assert.ok(Buffer.from(got.bytes).equals(cli.out), chosen.map((e) => e.key).join(', '));
    }
  });

  test('every setting the page holds: a text box, a check box or two radio buttons', () => {
    const html = readFileSync(path.join(site, 'index.html'), 'utf8');
    for (const e of converter.settingsSchema) {
      assert.ok(['text', 'flag', 'list'].includes(e.kind), e.key);
      assert.ok(e.controls.length === 1 || (e.kind === 'flag' && e.controls.length === 2), e.key);
      for (const id of e.controls) assert.match(html, new RegExp(`id="${id}"`), `${e.key}: #${id}`);
      assert.ok(e.option.startsWith('--'), e.key);
      // The defaults object holds every key, of the kind the schema says.
      const d = converter.defaults[e.key];
      assert.equal(e.kind === 'list' ? Array.isArray(d) : typeof d, e.kind === 'list' ? true : e.kind === 'flag' ? 'boolean' : 'string', e.key);
    }
  });
});

describe('convert() refuses what the command line refuses, in its words', () => {
  for (const c of refusals) {
    test(label(c), () => {
      const cli = runCli(cliArgs(path.basename(c.font), c.options), { cwd: path.dirname(c.font) });
      assert.notEqual(cli.status, 0, 'the command line accepted it');
      assert.equal(cli.out.length, 0);
      const said = cliMessages(cli.err);
      const fontBytes = readFileSync(c.font);
      assert.throws(
        () => converter.convert(fontBytes, { ...c.options, fileName: path.basename(c.font) }),
        (e) => {
          assert.ok(e instanceof Error);
          assert.equal(e.message, said.errors[0]);
          assert.equal(e.kind, cli.status === 2 ? 'usage' : 'conversion');
          assert.deepEqual(e.warnings, said.warnings);
          // A refused setting lists every error, the command line's first.
          if (e.kind === 'usage') assert.equal(e.errors[0].message, e.message);
          return true;
        });
    });
  }

  test('options the command line has no word for', () => {
    assert.throws(() => converter.convert(readFileSync(fixture), { size: 9, colour: 'red' }),
      { message: "unknown option 'colour'" });
    assert.throws(() => converter.convert('not bytes', {}), TypeError);
  });
});

describe('conversion(), glyph by glyph as the page shows it', () => {
  const cases = [
    { font: fixture, options: { size: 9, range: fixtureGlyphs } },
    { font: dejavu, options: { size: 12, style: 'Bold', range: '48 - 57, 65-70', scanX: true } },
    { font: pcf, options: { size: 10, range: '32 - 126', fixedWidth: true } },
  ];
  for (const c of cases) {
    test(label(c), () => {
      const bytes = readFileSync(c.font);
      const options = { ...c.options, fileName: path.basename(c.font) };
      const whole = converter.convert(bytes, options);
      const run = converter.conversion();
      try {
        let state = run.begin(bytes, options);
        assert.equal(state.index, 0);
        assert.equal(state.done, false);
        assert.deepEqual(state.warnings, whole.warnings);
        const codes = [];
        while (!state.done) {
          state = run.step(1);
          // The desktop program's status line names the glyph just converted.
          const hex = state.code.toString(16).toUpperCase().padStart(2, '0');
          assert.equal(state.status, `Converting - character $${hex} (${codes.length + 1} of ${state.count})`);
          codes.push(state.code);
          const grid = run.grid();
          assert.equal(grid.marks.length, grid.cols * grid.rows);
          assert.ok(grid.marks.every((m) => m <= 2));
          // Every row alike: the glyph's width scanned (blank or ink), the rest of the cell not.
          const scanned = (r) => grid.marks.subarray(r * grid.cols, (r + 1) * grid.cols).findIndex((m) => m === 2);
          for (let r = 1; r < grid.rows; r++) assert.equal(scanned(r), scanned(0));
        }
        assert.equal(codes.length, state.count);
        assert.deepEqual(codes, [...codes].sort((x, y) => x - y));
        assert.deepEqual(run.result(), whole);
      } finally {
        run.dispose();
      }
    });
  }

  test('the grid holds the ink of the glyph just converted', () => {
    const run = converter.conversion();
    try {
      // Only the blank (32) and '|' (124): a blank grid, then one with ink.
      run.begin(readFileSync(fixture), { size: 9, range: '32, 124', fileName: 'fixture.bdf' });
      run.step(1);
      assert.ok(!run.grid().marks.includes(1), 'ink in the blank');
      run.step(1);
      assert.ok(run.grid().marks.includes(1), 'no ink in |');
    } finally {
      run.dispose();
    }
  });
});

describe('a size or style list is one text on the page', () => {
  // The command line reads '8,10' as a batch of two tables, which needs
  // --output-dir; the page makes one table, so the settings parser reads the
  // box's whole text and gives its own message for it.
  const cases = [
    { options: { size: '8,10' }, field: 'size', message: "Size: '8,10' is not a valid integer value" },
    { options: { size: '8, 10' }, field: 'size', message: "Size: '8, 10' is not a valid integer value" },
    {
      options: { style: 'Regular,Bold' }, field: 'style',
      message: "Style 'Regular,Bold' is not one of Regular, Bold, Italic, Bold Italic",
    },
  ];
  for (const c of cases) {
    test(JSON.stringify(c.options), () => {
      const cli = runCli(cliArgs(path.basename(dejavu), c.options), { cwd: path.dirname(dejavu) });
      assert.equal(cli.status, 2, 'the command line takes the list without --output-dir');
      assert.throws(() => converter.convert(readFileSync(dejavu), { ...c.options, fileName: 'DejaVuSans.ttf' }),
        (e) => e.kind === 'usage' && e.message === c.message);
      assert.deepEqual(converter.settings(c.options).errors, [{ field: c.field, message: c.message }]);
    });
  }
});

describe('settings() says what the command line says of the settings, before any font', () => {
  // DejaVu Sans has a glyph for each code these ranges select, so every
  // warning the command line prints is about the settings.
  const cases = [
    { range: '32 - 126' },
    { range: '32-126' },
    { range: '300 - 400' },
    { range: '126 - 32' },
    { range: '65, 300' },
    { range: '0 - 40' },
    { range: '48-57, 65 - 70, 97-102' },
    { size: 'abc' },
    { size: '8,10' },
    { dpi: 'x', codePage: 999 },
    { style: 'Bolt', range: '32-126' },
  ];
  for (const options of cases) {
    test(JSON.stringify(options), () => {
      const got = converter.settings(options);
      const cli = runCli(cliArgs(path.basename(dejavu), options), { cwd: path.dirname(dejavu) });
      const said = cliMessages(cli.err);
      assert.equal(got.ok, got.errors.length === 0);
      if (cli.status === 2) {
        // Refused before any warning: the command line names the first error.
        assert.equal(got.ok, false);
        if (options.size !== '8,10') assert.equal(got.errors[0].message, said.errors[0]);
      } else {
        assert.deepEqual(got.errors, []);
        assert.deepEqual(got.warnings.map((w) => w.message), said.warnings);
        for (const w of got.warnings) assert.equal(w.field, 'range');
      }
    });
  }

  test('every refused setting at once, each with its box', () => {
    const got = converter.settings({ size: 'abc', style: 'Bolt', dpi: 20, codePage: 437, range: '32-126' });
    assert.deepEqual(got.errors.map((e) => e.field).sort(), ['codePage', 'dpi', 'size', 'style']);
    assert.deepEqual(got.warnings.map((w) => w.field), ['range']);
    for (const [key, value] of [['size', 'abc'], ['style', 'Bolt'], ['dpi', 20], ['codePage', 437]]) {
      const cli = runCli(cliArgs(path.basename(dejavu), { [key]: value }), { cwd: path.dirname(dejavu) });
      assert.equal(got.errors.find((e) => e.field === key).message, cliMessages(cli.err).errors[0]);
    }
  });
});

describe('the same bytes again, after other fonts', () => {
  // The in-memory files are reused for the same bytes and replaced for new
  // ones: a font converted again after several others is still itself.
  test('fixture, DejaVu, FreeSans, the PCF, then the fixture and DejaVu again', () => {
    const first = converter.convert(readFileSync(fixture), { size: 9, fileName: 'fixture.bdf' });
    const firstDejaVu = converter.convert(readFileSync(dejavu), { size: 9, fileName: 'DejaVuSans.ttf' });
    for (const font of [freeSansCff, pcf, dejavuMono, dejavuBold, liberationSerif]) {
      converter.convert(readFileSync(font), { size: 10, fileName: path.basename(font) });
    }
    // Other bytes under a name used before are another font.
    const renamed = converter.convert(readFileSync(dejavuBold), { size: 9, fileName: 'DejaVuSans.ttf' });
    const bold = runCli(cliArgs(dejavuBold, { size: 9 }));
    assert.equal(bold.status, 0, bold.err);
    assert.ok(Buffer.from(renamed.bytes).equals(bold.out), 'the bold face under the regular face\'s name');
    assert.deepEqual(converter.convert(readFileSync(fixture), { size: 9, fileName: 'fixture.bdf' }), first);
    assert.deepEqual(converter.convert(readFileSync(dejavu), { size: 9, fileName: 'DejaVuSans.ttf' }), firstDejaVu);
  });
});

// Include files to read back: the golden files, and damaged copies.
function includeFiles() {
  const goldenDir = path.join(root, 'tests/cli/golden');
  const files = readdirSync(goldenDir).sort().map((name) => ({ name, bytes: readFileSync(path.join(goldenDir, name)) }));
  const text = readFileSync(path.join(goldenDir, 'code-columns-proportional.inc')).toString('latin1');
  const lines = text.split('\r\n');
  const damaged = (name, t) => files.push({ name, bytes: Buffer.from(t, 'latin1') });
  damaged('lf-line-ends.inc', text.replace(/\r\n/g, '\n'));
  damaged('bad-hex.inc', text.replace('$0C', '$0G'));
  damaged('no-footer.inc', lines.slice(0, -4).join('\r\n'));
  damaged('index-line-missing.inc', lines.filter((_, i) => i !== 6).join('\r\n'));
  damaged('short-glyph.inc', text.replace(/,\$00,_\r\n/, ',_\r\n'));
  damaged('empty.inc', '');
  // More problems than are kept: the rest are counted.
  files.push({ name: 'many-problems.inc', bytes: readFileSync(path.join(root, 'tests/fuzz/corpus/fuzz_reader/many-problems.inc')) });
  const many = lines.slice(0, 8).join('\r\n') + '\r\n' + Array.from({ length: 150 }, () => '$ZZ,_').join('\r\n');
  damaged('more-than-kept.inc', many);
  return files;
}

describe('check() reports what --check reports', () => {
  for (const file of includeFiles()) {
    test(file.name, () => {
      const dir = tempDir('fc-web-check-');
      writeFileSync(path.join(dir, file.name), file.bytes);
      const cli = runCli(['--check', file.name], { cwd: dir });
      const got = converter.check(new Uint8Array(file.bytes), { fileName: file.name });

      assert.equal(got.ok, cli.status === 0, cli.err);
      const lines = got.problems.map((p) => `${file.name}:${p.line}: ${p.kind === 'warning' ? 'warning: ' : ''}${p.message}\n`);
      if (got.moreProblems > 0) lines.push(`${file.name}: ... and ${got.moreProblems} more problem${got.moreProblems === 1 ? '' : 's'}\n`);
      assert.equal(lines.join(''), cli.err);
      assert.equal(got.ok ? `${file.name}: ${got.summary}\n` : '', cli.out.toString('latin1'));
      for (const p of got.problems) assert.ok(Number.isInteger(p.line) && p.line >= 1, JSON.stringify(p));
    });
  }
});

describe('check() refuses a text too large for an include file, as --check does', () => {
  // The limit and one byte past it; the larger one is refused unread.
  const limit = 4 * 1024 * 1024;
  for (const size of [limit, limit + 1, limit + 4096]) {
    test(`${size} bytes`, () => {
      const dir = tempDir('fc-web-large-');
      const name = 'large table.inc';
      const bytes = Buffer.alloc(size, 0x41);
      writeFileSync(path.join(dir, name), bytes);
      const cli = runCli(['--check', name], { cwd: dir });
      if (size <= limit) {
        const got = converter.check(bytes, { fileName: name });
        assert.equal(got.ok, cli.status === 0);
        assert.ok(!cli.err.includes('larger than'), cli.err);
        return;
      }
      assert.equal(cli.status, 1);
      assert.throws(() => converter.check(bytes, { fileName: name }),
        (e) => `font-converter-cli: ${e.message}\n` === cli.err && e.kind === 'conversion');
    });
  }
});

describe('a font larger than the backend reads is refused before it is copied into the module', () => {
  test('513 MB of a font, refused as --font-file refuses it, and the module converts on', () => {
    const size = 513 * 1024 * 1024;
    const dir = tempDir('fc-web-huge-');
    const name = 'huge.ttf';
    // A sparse file for the command line, the same length in memory for the page.
    execFileSync('truncate', ['-s', String(size), path.join(dir, name)]);
    const cli = runCli(['--font-file', name, '--size', '9'], { cwd: dir });
    assert.equal(cli.status, 1);
    let bytes = new Uint8Array(size);
    // The module's memory (counted as the process's external memory) does
    // not grow by the font: it never shrinks again once it has.
    const before = process.memoryUsage().external;
    for (const call of [() => converter.convert(bytes, { size: 9, fileName: name }),
      () => converter.fontSizes(bytes, name)]) {
      assert.throws(call, (e) => `font-converter-cli: ${e.message}\n` === cli.err);
    }
    const grown = process.memoryUsage().external - before;
    assert.ok(grown < 64 * 1024 * 1024, `the module's memory grew by ${grown} bytes`);
    bytes = null;
    const font = readFileSync(fixture);
    const got = converter.convert(font, { size: 9, range: fixtureGlyphs, fileName: 'fixture.bdf' });
    assert.ok(Buffer.from(got.bytes).equals(runCli(['--font-file', fixture, '--size', '9', '--range', fixtureGlyphs]).out));
  });
});

describe('displayText() draws no larger a frame than the desktop program\'s Preview', () => {
  const table = () => converter.convert(readFileSync(fixture), { size: 9, range: fixtureGlyphs, fileName: 'fixture.bdf' }).bytes;
  const text = 'AW_|j!';

  test('within the limits: the frame outlined, each side display pixels times the magnification', () => {
    const { maxDisplayFrame, maxMagnification } = converter.defaults;
    assert.equal(maxDisplayFrame, 1024);
    assert.equal(maxMagnification, 8);
    for (const [w, h, m] of [[1, 1, 1], [128, 64, 2], [maxDisplayFrame, 3, maxMagnification], [5, maxDisplayFrame, 1]]) {
      const got = converter.displayText(table(), text, { frameWidth: w, frameHeight: h, magnification: m });
      assert.deepEqual([got.width, got.height], [w * m + 2, h * m + 2]);
      assert.equal(got.data.length, got.width * got.height * 4);
    }
  });

  test('past the limits: an Error that says the limit, before anything is drawn', () => {
    const bytes = table();
    const cases = [
      [{ frameWidth: 1025 }, 'The frame width must be a whole number from 1 to 1024 display pixels'],
      [{ frameWidth: 4096, frameHeight: 4096 }, 'The frame width must be a whole number from 1 to 1024 display pixels'],
      [{ frameWidth: 100, frameHeight: 8192, magnification: 8 }, 'The frame height must be a whole number from 1 to 1024 display pixels'],
      [{ frameWidth: 2 ** 32 + 128 }, 'The frame width must be a whole number from 1 to 1024 display pixels'],
      [{ frameHeight: 0 }, 'The frame height must be a whole number from 1 to 1024 display pixels'],
      [{ frameHeight: -64 }, 'The frame height must be a whole number from 1 to 1024 display pixels'],
      [{ frameWidth: 12.5 }, 'The frame width must be a whole number from 1 to 1024 display pixels'],
      [{ frameWidth: 'wide' }, 'The frame width must be a whole number from 1 to 1024 display pixels'],
      [{ magnification: 9 }, 'The magnification must be a whole number from 1 to 8'],
      [{ magnification: 0 }, 'The magnification must be a whole number from 1 to 8'],
      [{ magnification: Infinity }, 'The magnification must be a whole number from 1 to 8'],
    ];
    for (const [options, message] of cases) {
      assert.throws(() => converter.displayText(bytes, text, options),
        (e) => e instanceof Error && e.message === message, JSON.stringify(options));
    }
    // Still drawing after the refusals.
    assert.equal(converter.displayText(bytes, text).width, 130);
  });
});

describe('measure() says a size is too large for the font, with the largest size that fits', () => {
  // The largest size is the one the command line converts, and one point
  // more is the one it refuses as too large.
  const cases = [
    { font: dejavu, options: { size: 200 } },
    { font: dejavu, options: { size: 40, style: 'Bold', dpi: 120 } },
    { font: freeSansCff, options: { size: 60, range: '48 - 57', fixedWidth: true } },
  ];
  for (const c of cases) {
    test(label(c), () => {
      const bytes = readFileSync(c.font);
      const fileName = path.basename(c.font);
      const said = converter.measure(bytes, { ...c.options, fileName });
      assert.equal(said.ok, false);
      assert.equal(said.field, 'size');
      const m = said.error.match(/^Font size is too large, maximum pixels is 50 x 50: the largest size that fits is (\d+) points at (\d+) dpi$/);
      assert.ok(m, said.error);
      assert.equal(Number(m[2]), c.options.dpi ?? 96);
      const largest = Number(m[1]);
      // The command line says it in the same words.
      assert.deepEqual(cliMessages(runCli(cliArgs(c.font, c.options)).err).errors, [said.error]);
      assert.equal(runCli(cliArgs(c.font, { ...c.options, size: largest })).status, 0);
      const over = runCli(cliArgs(c.font, { ...c.options, size: largest + 1 }));
      assert.equal(over.status, 1);
      assert.match(over.err, /too large/);
      assert.deepEqual(converter.measure(bytes, { ...c.options, size: largest, fileName }), { ok: true });
      // The page's conversion says the same on Convert.
      const run = converter.conversion();
      try {
        assert.throws(() => run.begin(bytes, { ...c.options, fileName }), { message: said.error });
      } finally {
        run.dispose();
      }
    });
  }

  test('a refused setting throws as convert() does', () => {
    assert.throws(() => converter.measure(readFileSync(dejavu), { size: 'abc' }),
      (e) => e.kind === 'usage' && e.message === "Size: 'abc' is not a valid integer value");
  });
});

// Projects (.fcproj): what the page writes, the command line's --project
// converts to the same table; a project's fixes give the bytes --project
// gives, conflicts are the ones it names, and each way of settling them
// (all kept, all dropped, one of each) the bytes of its options; a bad file
// gets the command line's message, with its line.
describe('projects read and written as --project reads and writes them', () => {
  const projectFont = path.join(testFonts, 'project.bdf');
  const symbols = '/usr/share/fonts/opentype/urw-base35/D050000L.otf';
  const fixedProject = (settings) => `font-converter-project 1\nfont-file = ${projectFont}\n${settings}\n\n${projectFixes}\n`;

  // A folder of its own for each project: the font beside it, as a project
  // the page saves names its font file.
  function projectDir(files) {
    const dir = tempDir('fc-web-project-');
    for (const [name, from] of Object.entries(files)) writeFileSync(path.join(dir, name), readFileSync(from));
    return dir;
  }

  const roundTrips = [
    { font: dejavu, options: { size: 12, style: 'Bold', range: '32 - 126, 176', cdata: true } },
    { font: dejavu, options: { size: '16px', scanX: true, fixedWidth: true, tabularDigits: true, budget: '4000' } },
    { font: fixture, options: { size: 9, range: fixtureGlyphs, codePage: 1250 } },
    // The display's settings at once: a degree sign from the font, two
    // icons from a symbol font, steady digits, a program's characters (kept
    // as the codes it selected) and a budget.
    {
      font: dejavu,
      options: {
        size: '16px', glyphs: ['176=U+00B0', '129-130=D050000L.otf:U+0048-U+0049'], tabularDigits: true, budget: '2000',
        program: 'Print "Temp 23\u00b0C"\r\nPrint "0123456789"\r\n',
      },
      files: { 'D050000L.otf': symbols },
    },
  ];
  for (const c of roundTrips) {
    test(`saved from ${label(c)}, --project converts the page's table; opened, the page converts it again`, () => {
      const name = path.basename(c.font);
      const dir = projectDir({ [name]: c.font, ...(c.files || {}) });
      const glyphFonts = {};
      for (const [file, from] of Object.entries(c.files || {})) glyphFonts[file] = readFileSync(from);
      const options = { ...c.options, fileName: name, glyphFonts, programName: 'main.bas' };
      const page = converter.convert(readFileSync(c.font), options);
      const text = converter.saveProject(options, { fontFile: name });
      writeFileSync(path.join(dir, 'table.fcproj'), text);
      const cli = runCli(['--project', 'table.fcproj'], { cwd: dir });
      assert.equal(cli.status, 0, cli.err);
      assert.ok(Buffer.from(page.bytes).equals(cli.out), `--project gives ${cli.out.length} bytes, the page ${page.bytes.length}`);

      // The page reads what it wrote: the files it names, then its settings.
      const named = converter.projectFiles(text, { fileName: 'table.fcproj' });
      assert.deepEqual(named.files.map((f) => [f.path, f.glyphSource]),
        [[name, false], ...Object.keys(c.files || {}).map((f) => [f, true])]);
      const files = { [name]: readFileSync(c.font), ...glyphFonts };
      const project = converter.openProject(text, { fileName: 'table.fcproj', files });
      try {
        assert.equal(project.settings.fontFile, name);
        const { fontFile, ...again } = project.settings;
        const reopened = converter.convert(readFileSync(c.font), { ...again, fileName: name, glyphFonts, project });
        assert.ok(Buffer.from(reopened.bytes).equals(cli.out), 'the project opened on the page converts otherwise');
        assert.equal(project.save({ ...again, glyphFonts }, { fontFile }), text);
      } finally {
        project.dispose();
      }
    });
  }

  test('a family name is kept as one, and --project finds it as --font does', () => {
    const text = converter.saveProject({ size: 11, style: 'Italic', range: '48 - 57' }, { font: 'DejaVu Sans' });
    assert.match(text, /^font = DejaVu Sans$/m);
    assert.doesNotMatch(text, /font-file/);
    assert.deepEqual(converter.projectFiles(text), { files: [], font: 'DejaVu Sans' });
    const dir = projectDir({});
    writeFileSync(path.join(dir, 'family.fcproj'), text);
    const cli = runCli(['--project', 'family.fcproj'], { cwd: dir });
    assert.equal(cli.status, 0, cli.err);
    const named = runCli(['--font', 'DejaVu Sans', '--style', 'Italic', '--size', '11', '--range', '48 - 57']);
    assert.ok(cli.out.equals(named.out));
  });

  test('the fixes applied as --project applies them; conflicts settled as --keep-fixes and --drop-fixes settle them', () => {
    const dir = projectDir({});
    const fontBytes = readFileSync(projectFont);
    const files = { [projectFont]: fontBytes };
    const cliOf = (text, args = []) => {
      writeFileSync(path.join(dir, 'fixed.fcproj'), text);
      return runCli(['--project', 'fixed.fcproj', ...args], { cwd: dir });
    };
    const text = fixedProject('size = 9\nrange = 65 - 66, 200');
    const project = converter.openProject(text, { fileName: 'fixed.fcproj', files });
    try {
      assert.deepEqual(project.fixes.map((f) => f.code), [65, 200]);
      // Settings as the project has them, and as changed beside it.
      const { fontFile, ...settings } = project.settings;
      const convert = (extra) => converter.convert(fontBytes, { ...settings, fileName: 'project.bdf', project, ...extra });
      const plain = cliOf(text);
      assert.equal(plain.status, 0, plain.err);
      const applied = convert({});
      assert.deepEqual(applied.fixed, [65, 200]);
      assert.ok(Buffer.from(applied.bytes).equals(plain.out));
      assert.ok(!Buffer.from(applied.bytes).equals(runCli(['--font-file', projectFont, '--size', '9', '--range', '65 - 66, 200']).out),
        'the fixes changed nothing');

      // Code page 1250 draws another letter at 200: that fix conflicts, and
      // nothing is converted. 65, left out of the range, is no conflict: its
      // fix waits in the project for a range that holds it again.
      const other = { codePage: '1250', range: '66, 200' };
      const stopped = cliOf(text, ['--codepage', '1250', '--range', '66, 200']);
      assert.equal(stopped.status, 1);
      const codes = [...stopped.err.matchAll(/fix conflict: code (\d+)/g)].map((m) => Number(m[1]));
      assert.deepEqual(codes, [200]);
      assert.throws(() => convert(other), (e) => {
        assert.equal(e.kind, 'conflict');
        assert.deepEqual(e.conflicts.map((c) => c.code), codes);
        // Both pictures, level on the baseline.
        const egrave = e.conflicts[0];
        assert.deepEqual([egrave.fixed.width, egrave.fixed.height, egrave.fixed.baseline], [5, 9, 9]);
        assert.equal(egrave.fixed.ink.length, 5 * 9);
        assert.ok(egrave.drawn.height > 0 && egrave.drawn.ink.length === egrave.drawn.width * egrave.drawn.height);
        // And placed in the same rows, level on the baseline, as the desktop program's dialog shows them.
        const { level } = egrave;
        assert.equal(level.drawn.height, level.fixed.height);
        assert.deepEqual([level.drawn.width, level.fixed.width], [egrave.drawn.width, egrave.fixed.width]);
        assert.equal(level.baseline, Math.max(egrave.drawn.baseline, egrave.fixed.baseline));
        assert.ok(stopped.err.includes(egrave.text.trimEnd().split('\n').join('\n')), 'the conflict reads as --project prints it');
        return true;
      });
      for (const [choice, flag] of [['keep', '--keep-fixes'], ['drop', '--drop-fixes']]) {
        const cli = cliOf(text, ['--codepage', '1250', '--range', '66, 200', flag]);
        assert.equal(cli.status, 0, cli.err);
        const got = convert({ ...other, fixChoice: choice });
        assert.ok(Buffer.from(got.bytes).equals(cli.out), `${choice} differs from ${flag}`);
        assert.deepEqual(got.fixed, choice === 'keep' ? [200] : []);
        // The command line's warnings: the conflict's first line, then the fix that waits.
        const said = cliMessages(cli.err).warnings;
        assert.deepEqual(got.warnings, said);
        assert.ok(said.includes('the fix of code 65 not used: the range does not hold it (the project keeps it)'), said.join('\n'));
      }
      // A choice for the glyph: kept, as --keep-fixes keeps it.
      const each = convert({ ...other, keepFixes: [200] });
      const kept = cliOf(text, ['--codepage', '1250', '--range', '66, 200', '--keep-fixes']);
      assert.equal(kept.status, 0, kept.err);
      assert.ok(Buffer.from(each.bytes).equals(kept.out));
      assert.deepEqual(each.fixed, [200]);
      // Saved with 65 dropped: the project holds the fix of 200 alone.
      const saved = project.save({ ...settings, ...other, dropFixes: [65] }, { fontFile });
      assert.deepEqual([...saved.matchAll(/^\[fix (\d+)\]$/gm)].map((m) => Number(m[1])), [200]);
      const fromSaved = cliOf(saved, ['--keep-fixes']);
      assert.equal(fromSaved.status, 0, fromSaved.err);
      assert.ok(Buffer.from(each.bytes).equals(fromSaved.out));
      // Dropped for good: the project's fixes no longer hold it.
      project.drop(65);
      assert.deepEqual(project.fixes.map((f) => f.code), [200]);
    } finally {
      project.dispose();
    }
  });

  // A fix kept at another size on the page is saved made anew over the new
  // drawing, as the command line's --keep-fixes --save-project saves it:
  // the saved project converts again without asking, to the same bytes.
  test('a fix kept at another size is saved so that the project converts again', () => {
    const name = path.basename(dejavu);
    const dir = projectDir({ [name]: dejavu });
    const bytes = readFileSync(dejavu);
    const at10 = { size: 10, range: '65 - 66', fileName: name };
    // The fix made on the command line: one pixel of A turned on in the table.
    writeFileSync(path.join(dir, 'p.fcproj'), converter.saveProject(at10, { fontFile: name }));
    const t10 = Buffer.from(converter.convert(bytes, at10).bytes).toString('latin1');
    const edited = t10.replace(/(' Code for A\r\n'\r\n {2}\$[0-9A-F]{2},)\$00/, (_, glyph) => `${glyph}$01`);
    assert.notEqual(edited, t10);
    writeFileSync(path.join(dir, 't10-edited.inc'), edited, 'latin1');
    const took = runCli(['--project', 'p.fcproj', '--take-edits', 't10-edited.inc'], { cwd: dir });
    assert.equal(took.status, 0, took.err);
    const cliKept = runCli(['--project', 'p.fcproj', '--size', '14', '--keep-fixes', '--save-project', 'cli14.fcproj'], { cwd: dir });
    assert.equal(cliKept.status, 0, cliKept.err);

    const project = converter.openProject(readFileSync(path.join(dir, 'p.fcproj'), 'utf8'),
      { fileName: 'p.fcproj', files: { [name]: bytes } });
    try {
      const { fontFile, ...settings } = project.settings;
      const at14 = { ...settings, size: 14, fileName: name, project };
      const run = converter.conversion();
      let kept;
      try {
        assert.throws(() => run.begin(bytes, at14), (e) => e.kind === 'conflict' && e.conflicts[0].code === 65);
        let state = run.begin(bytes, { ...at14, keepFixes: [65] });
        while (!state.done) state = run.step(50);
        kept = run.result();
      } finally {
        run.dispose();
      }
      assert.deepEqual(kept.fixed, [65]);
      const saved = project.save({ ...settings, size: 14 }, { fontFile });
      assert.equal(saved, readFileSync(path.join(dir, 'cli14.fcproj'), 'utf8'), 'the page saves what --keep-fixes saves');
      writeFileSync(path.join(dir, 'p14.fcproj'), saved);
      const again = runCli(['--project', 'p14.fcproj', '-o', 'again.inc'], { cwd: dir });
      assert.equal(again.status, 0, again.err);
      assert.ok(readFileSync(path.join(dir, 'again.inc')).equals(Buffer.from(kept.bytes)));
      // The page converts it again without a choice too.
      assert.ok(Buffer.from(converter.convert(bytes, { ...settings, size: 14, fileName: name, project }).bytes).equals(Buffer.from(kept.bytes)));
    } finally {
      project.dispose();
    }
  });

  // Glyphs edited on the page through the desktop program's editor: the
  // edits taken as the project's fixes are the ones --take-edits takes from
  // the same table edited elsewhere, and --project converts them to the
  // page's edited table, byte for byte.
  test('glyphs edited on the page become the fixes --take-edits makes of them', () => {
    const name = path.basename(dejavu);
    const dir = projectDir({ [name]: dejavu });
    const bytes = readFileSync(dejavu);
    const at10 = { size: 10, range: '65 - 67', fileName: name };
    const plain = converter.saveProject(at10, { fontFile: name });
    const converted = converter.convert(bytes, at10);
    const editor = converter.tableEditor(converted.bytes);
    let edited;
    try {
      const index = (code) => [0, 1, 2].find((k) => editor.glyph(k).code === code);
      const a = index(65);
      const before = editor.glyph(a);
      assert.equal(editor.toggle(a, 0, 0).changed, true);
      assert.notEqual(editor.glyph(a).ink[0], before.ink[0]);
      // A stroke over B's top row, then C one column wider, taken back and made again.
      const b = index(66);
      editor.beginStroke(b, 0, 0);
      editor.strokeTo(1, 0);
      assert.equal(editor.endStroke().changed, true);
      const c = index(67);
      const width = editor.glyph(c).width;
      assert.equal(editor.changeWidth(c, 1).changed, true);
      assert.equal(editor.undo().canRedo, true);
      assert.equal(editor.glyph(c).width, width);
      assert.equal(editor.redo().edited, true);
      assert.equal(editor.glyph(c).width, width + 1);
      edited = Buffer.from(editor.text());
    } finally {
      editor.dispose();
    }

    const project = converter.openProject(plain, { fileName: 'p.fcproj', files: { [name]: bytes } });
    let pageText;
    try {
      const fixes = project.takeEdits(bytes, at10, edited);
      assert.deepEqual(fixes.map((f) => f.code), [65, 66, 67]);
      pageText = project.save(at10, { fontFile: name });
    } finally {
      project.dispose();
    }
    writeFileSync(path.join(dir, 'cli.fcproj'), plain);
    writeFileSync(path.join(dir, 'edited.inc'), edited);
    const took = runCli(['--project', 'cli.fcproj', '--take-edits', 'edited.inc'], { cwd: dir });
    assert.equal(took.status, 0, took.err);
    assert.equal(pageText, readFileSync(path.join(dir, 'cli.fcproj'), 'utf8'));
    writeFileSync(path.join(dir, 'page.fcproj'), pageText);
    const again = runCli(['--project', 'page.fcproj'], { cwd: dir });
    assert.equal(again.status, 0, again.err);
    assert.ok(again.out.equals(edited), 'the project does not convert to the page\'s edited table');
  });

  // A project file that cannot be read: the command line's message, with
  // its line, and nothing to open.
  const head = `font-converter-project 1\nfont-file = ${projectFont}\n`;
  const bad = [
    { name: 'another program\'s file', text: readFileSync(projectFont, 'latin1'), line: 1 },
    { name: 'an unknown key', text: `${head}size = 9\ncolour = red\n`, line: 4 },
    { name: 'a missing font file', text: 'font-converter-project 1\n\nfont-file = nowhere/Clock.ttf\n', line: 3, missing: true },
    { name: 'a fix too tall for the cell', text: `${head}[fix 65]\nbaseline = 1\n${'#. #.\n'.repeat(51)}`, line: 55 },
    { name: 'a fix of uneven rows', text: `${head}[fix 65]\nbaseline = 1\n#. #.\n#.. #.\n`, line: 6 },
    { name: 'a size the parser refuses', text: `${head}size = ten\n`, line: 3 },
    { name: 'a glyph the parser refuses', text: `${head}size = 9\nglyph = 300=U+41\n`, line: 4 },
  ];
  for (const c of bad) {
    test(`${c.name}: the command line's message and line`, () => {
      const dir = projectDir({});
      writeFileSync(path.join(dir, 'bad.fcproj'), c.text, c.name.startsWith('another') ? 'latin1' : 'utf8');
      const cli = runCli(['--project', 'bad.fcproj'], { cwd: dir });
      assert.equal(cli.status, 1);
      const said = cliMessages(cli.err).errors[0];
      assert.match(said, new RegExp(`^bad\\.fcproj: line ${c.line}: `));
      const text = readFileSync(path.join(dir, 'bad.fcproj'));
      const open = () => converter.openProject(text, { fileName: 'bad.fcproj', files: c.missing ? {} : { [projectFont]: readFileSync(projectFont) } });
      assert.throws(open, (e) => e.message === said && e.line === c.line);
      // A file the page has not been given is no fault of the text: it
      // names the file for the page to ask for.
      if (c.missing) assert.deepEqual(converter.projectFiles(text, { fileName: 'bad.fcproj' }).files, [{ path: 'nowhere/Clock.ttf', line: 3, glyphSource: false }]);
      else assert.throws(() => converter.projectFiles(text, { fileName: 'bad.fcproj' }), (e) => e.message === said && e.line === c.line);
    });
  }

  test('a file past 4 MB is refused unread, as --project refuses it', () => {
    const dir = projectDir({});
    const big = `font-converter-project 1\n${';'.repeat(4 * 1024 * 1024)}\n`;
    writeFileSync(path.join(dir, 'big.fcproj'), big);
    const cli = runCli(['--project', 'big.fcproj'], { cwd: dir });
    assert.equal(cli.status, 1);
    assert.throws(() => converter.projectFiles(Buffer.from(big), { fileName: 'big.fcproj' }),
      (e) => e.message === cliMessages(cli.err).errors[0]);
  });
});
