// converter.js in Node against the native command line: the same settings
// must give the same bytes (and table name), the same refusals the same
// message, and reading a table back the same summary or the same problems.
//
//   node web/tests/same-bytes.test.mjs     (after web/build.sh and a native build)
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';
import { execFileSync } from 'node:child_process';

import { cliArgs, requireBuilt, root, runCli, site, tempDir, testFonts } from './lib/common.mjs';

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
  { font: liberationSerif, options: { size: 14, style: 'Italic', fixedWidth: true, range: '32 - 255' } },
  // OpenType with CFF outlines, every code.
  { font: freeSansCff, options: { size: 16, style: 'Bold Italic', range: '32 - 255' } },
  // A gzip-compressed PCF bitmap font at its one size (13 pixels).
  { font: pcf, options: { size: 10, range: '32 - 255', scanX: true } },
  // Code pages: the characters drawn for 128-255, and the 8-bit text.
  { font: dejavu, options: { size: 10, codePage: 1251, range: '32 - 255' } },
  { font: dejavu, options: { size: 10, codePage: 1250, range: '$A0 - $FF', cdata: true } },
  { font: codePages, options: { size: 6, codePage: 874, range: '32 - 255' } },
  { font: codePages, options: { size: 6, codePage: 1258, range: '128 - 255', scanX: true } },
  // The hand-made fixtures: every table form of the golden files, pixel depths,
  // a family name with control characters, a blank far wider than its ink.
  { font: fixture, options: { size: 9 } },
  { font: fixture, options: { size: 9, cdata: true, range: fixtureGlyphs } },
  { font: fixture, options: { size: 9, scanX: true, range: fixtureGlyphs } },
  { font: fixture, options: { size: 9, fixedWidth: true, range: fixtureGlyphs } },
  { font: fixture, options: { size: 9, cdata: true, scanX: true, fixedWidth: true, range: fixtureGlyphs } },
  ...['depth-1.bdf', 'depth-2.bdf', 'depth-4.bdf', 'depth-8.bdf', 'control-name.bdf', 'wide-blank.bdf']
    .map((name) => ({ font: path.join(testFonts, name), options: { size: 9 } })),
  // Texts as typed: a hex size (the table's name repeats it), another dpi.
  { font: dejavu, options: { size: '$0C', dpi: 120 } },
  { font: dejavu, options: { size: 7, dpi: 72, range: '48 - 57' } },
  // A symbol font draws its own glyphs for the codes, whatever the code page.
  { font: symbolFont, options: { size: 20, range: '65 - 66', codePage: 1253 } },
];

const refusals = [
  // Usage errors (the command line exits with 2).
  { font: dejavu, options: { size: 'abc' } },
  { font: dejavu, options: { style: 'bold' } },
  { font: dejavu, options: { codePage: 437 } },
  { font: dejavu, options: { dpi: 20 } },
  { font: dejavu, options: { size: '8,10' } },
  // Conversions that fail (exit 1).
  { font: dejavu, options: { size: 0 } },
  { font: dejavu, options: { size: 72 } },
  { font: dejavu, options: { range: '300 - 400' } },
  { font: path.join(testFonts, 'not-a-font.ttf'), options: {} },
  { font: dejavu, options: { range: '32' } },
  { font: fixture, options: { size: 12 } },
  { font: path.join(testFonts, 'tall.bdf'), options: { size: 36, fixedWidth: true, range: '32 - 72, 74 - 76, 78 - 255' } },
];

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

describe('convert() gives the command line\'s bytes', () => {
  for (const c of conversions) {
    test(label(c), () => {
      const fontBytes = readFileSync(c.font);
      const got = converter.convert(fontBytes, { ...c.options, fileName: path.basename(c.font) });

      // A batch of one names its file after the table, as Download does.
      const dir = tempDir('fc-web-cli-');
      const cli = runCli([...cliArgs(path.basename(c.font), c.options), '--output-dir', dir], { cwd: path.dirname(c.font) });
      assert.equal(cli.status, 0, cli.err);
      assert.equal(cli.err, '');
      const written = readdirSync(dir);
      assert.deepEqual(written, [`${got.tableName}.inc`]);
      const expected = readFileSync(path.join(dir, written[0]));
      assert.ok(got.bytes instanceof Uint8Array);
      assert.ok(Buffer.from(got.bytes).equals(expected),
        `bytes differ from the command line's (${got.bytes.length} vs ${expected.length} bytes)`);
      assert.deepEqual(got.warnings, []);
    });
  }
});

describe('convert() refuses what the command line refuses, in its words', () => {
  for (const c of refusals) {
    test(label(c), () => {
      const cli = runCli(cliArgs(path.basename(c.font), c.options), { cwd: path.dirname(c.font) });
      assert.notEqual(cli.status, 0, 'the command line accepted it');
      assert.equal(cli.out.length, 0);
      const fontBytes = readFileSync(c.font);
      assert.throws(
        () => converter.convert(fontBytes, { ...c.options, fileName: path.basename(c.font) }),
        (e) => {
          assert.ok(e instanceof Error);
          assert.equal(`font-converter-cli: ${e.message}`, cli.err.split('\n')[0]);
          assert.equal(e.kind, cli.status === 2 ? 'usage' : 'conversion');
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
  return files;
}

describe('check() reports what --check reports', () => {
  for (const file of includeFiles()) {
    test(file.name, () => {
      const dir = tempDir('fc-web-check-');
      writeFileSync(path.join(dir, file.name), file.bytes);
      const cli = runCli(['--check', file.name], { cwd: dir });
      const got = converter.check(new Uint8Array(file.bytes));

      assert.equal(got.ok, cli.status === 0, cli.err);
      const lines = got.problems.map((p) => `${file.name}:${p.line}: ${p.kind === 'warning' ? 'warning: ' : ''}${p.message}\n`);
      assert.equal(lines.join(''), cli.err);
      assert.equal(got.ok ? `${file.name}: ${got.summary}\n` : '', cli.out.toString('latin1'));
      for (const p of got.problems) assert.ok(Number.isInteger(p.line) && p.line >= 1, JSON.stringify(p));
    });
  }
});
