// The page in headless Chromium (Debian's, driven by puppeteer-core), used as
// a person uses it: choose a font, set the boxes, Convert, Download; drop an
// include file to check it. What it delivers is compared with the native
// command line.
//
//   node web/tests/browser.test.mjs     (after web/build.sh and a native build)
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { cpSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import puppeteer from 'puppeteer-core';

import { battery, pictureBmp, picturePng } from './lib/pictures.mjs';
import {
  cliArgs, installedFontFiles, launchChromium, projectFixes, requireBuilt, root, runCli, serveSite, site, tempDir,
  testFonts, writeCollection,
} from './lib/common.mjs';

requireBuilt();
const { createConverter } = await import(path.join(site, 'converter.js'));
// The settings and their controls, as the page builds them.
const schema = (await createConverter()).settingsSchema;

// A wait that never ends (a download that never starts) fails its test rather
// than holding up the whole run; a loaded machine still finishes well within it.
const limit = { timeout: 300000 };
// Each wait for the page (a selector, a function): long enough for a loaded machine.
const WAIT_MS = 120000;

let server;
let browser;
let cdp;
let downloads;

before(async () => {
  server = await serveSite();
  browser = await launchChromium(puppeteer, tempDir('fc-web-profile-'));
  cdp = await browser.target().createCDPSession();
  downloads = tempDir('fc-web-downloads-');
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

// A fresh page with the defaults: the stored settings of earlier tests cleared.
async function openPage() {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  page.setDefaultTimeout(WAIT_MS);
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(server.url);
  await page.evaluate(() => {
    localStorage.clear();
    // The glyph files kept from an earlier test as well.
    return new Promise((resolve) => {
      const gone = indexedDB.deleteDatabase('font-converter');
      gone.onsuccess = gone.onerror = gone.onblocked = () => resolve();
    });
  });
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  return page;
}

async function typeInto(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type(selector, text);
}

// Sets the boxes as a person would: typing, choosing, clicking.
async function setSettings(page, s) {
  await typeInto(page, '#size', String(s.size ?? 10));
  await page.select('#style', s.style ?? 'Regular');
  await typeInto(page, '#range', s.range ?? '32 - 126');
  await page.select('#codepage', String(s.codePage ?? 1252));
  await typeInto(page, '#dpi', String(s.dpi ?? 96));
  await page.click(s.cdata ? 'label[for="cdata"]' : 'label[for="table-code"]');
  await page.click(s.scanX ? 'label[for="scan-x"]' : 'label[for="scan-columns"]');
  if (await page.$eval('#fixed-width', (e) => e.checked) !== Boolean(s.fixedWidth)) await page.click('#fixed-width');
}

async function convert(page) {
  const runs = await page.$eval('body', (b) => Number(b.dataset.runs || 0));
  await page.click('#convert');
  await page.waitForFunction((n) => Number(document.body.dataset.runs || 0) > n, { timeout: WAIT_MS }, runs);
  return page.$eval('body', (b) => b.dataset.outcome);
}

// Clicks the button and waits for the browser to finish saving the file.
// Both listeners are in place before the click: a small file may be saved
// before the start of its download has been handled here.
async function download(page, selector = '#download') {
  let name = null;
  const states = new Map();
  const saved = new Promise((resolve, reject) => {
    const settle = () => {
      for (const [guid, state] of states) {
        if (name === null || !name.has(guid) || state === 'inProgress') continue;
        cdp.off('Browser.downloadWillBegin', onBegin);
        cdp.off('Browser.downloadProgress', onProgress);
        if (state === 'completed') resolve(name.get(guid));
        else reject(new Error(`download ${state}`));
      }
    };
    const onBegin = (e) => {
      name = new Map([[e.guid, e.suggestedFilename]]);
      settle();
    };
    const onProgress = (e) => {
      states.set(e.guid, e.state);
      settle();
    };
    cdp.on('Browser.downloadWillBegin', onBegin);
    cdp.on('Browser.downloadProgress', onProgress);
  });
  await page.click(selector);
  const fileName = await saved;
  return { name: fileName, bytes: readFileSync(path.join(downloads, fileName)) };
}

// The command line's table for the settings, and its file name (a batch of one).
function cliTable(fontFile, settings) {
  const dir = tempDir('fc-web-cli-');
  const r = runCli([...cliArgs(path.basename(fontFile), settings), '--output-dir', dir],
    { cwd: path.dirname(fontFile) });
  assert.equal(r.status, 0, r.err);
  const [name] = readdirSync(dir);
  return { name, bytes: readFileSync(path.join(dir, name)) };
}

// Whether a canvas of the page holds exactly the pixels of a PNG file: the
// browser decodes the PNG, so both sides are compared as RGBA.
async function canvasEqualsPng(page, selector, png) {
  return page.evaluate(async (sel, base64) => {
    const canvas = document.querySelector(sel);
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    if (image.width !== canvas.width || image.height !== canvas.height) {
      return `size ${canvas.width} x ${canvas.height}, the PNG's ${image.width} x ${image.height}`;
    }
    const other = new OffscreenCanvas(image.width, image.height).getContext('2d');
    other.drawImage(image, 0, 0);
    const a = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const b = other.getImageData(0, 0, image.width, image.height).data;
    for (let i = 0; i < a.length; i++) {
      if (a[i] !== b[i]) return `pixel ${(i >> 2) % canvas.width}, ${Math.floor((i >> 2) / canvas.width)} differs`;
    }
    return 'same';
  }, selector, png.toString('base64'));
}

const dejavu = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';

// The command line's stderr without the program's name: warnings and errors apart.
function cliMessages(err) {
  const lines = err.split('\n').filter(Boolean);
  const warning = 'font-converter-cli: warning: ';
  return {
    warnings: lines.filter((l) => l.startsWith(warning)).map((l) => l.slice(warning.length)),
    errors: lines.filter((l) => !l.startsWith(warning) && l.startsWith('font-converter-cli: '))
      .map((l) => l.slice('font-converter-cli: '.length)),
  };
}

// The texts of a list on the page ([] while it is hidden).
function listed(page, selector) {
  return page.$eval(selector, (list) => (list.hidden ? [] : [...list.querySelectorAll('li')].map((li) => li.textContent)));
}

describe('a font file chosen through font-file', () => {
  const cases = [
    { font: dejavu, settings: { size: 14, style: 'Bold', cdata: true, scanX: true } },
    { font: path.join(testFonts, 'fixture.bdf'), settings: { size: 9, fixedWidth: true, range: '32 - 33, 65, 87' } },
    { font: '/usr/share/fonts/X11/misc/6x13.pcf.gz', settings: { size: 10, codePage: 1251, range: '32 - 255', style: 'Italic' } },
    // Written with warnings: a range span without blanks, codes without a glyph.
    { font: path.join(testFonts, 'fixture.bdf'), settings: { size: 9, range: '32 - 40, 65-70, 87' } },
  ];
  for (const c of cases) {
    test(`${path.basename(c.font)} ${JSON.stringify(c.settings)}: Download gives the command line's file, the preview its picture`, limit, async () => {
      const page = await openPage();
      await (await page.$('#font-file')).uploadFile(c.font);
      assert.equal(await page.$eval('#font-name', (e) => e.textContent), path.basename(c.font));
      await setSettings(page, c.settings);
      assert.equal(await convert(page), 'converted', await page.$eval('#status', (e) => e.textContent));

      const got = await download(page);
      const work = tempDir('fc-web-preview-');
      const expected = cliTable(c.font, c.settings);
      const drawn = runCli([...cliArgs(c.font, c.settings), '-o', path.join(work, 'table.inc'), '--preview', path.join(work, 'preview.png')]);
      assert.equal(drawn.status, 0, drawn.err);
      assert.equal(got.name, expected.name);
      assert.ok(got.bytes.equals(expected.bytes), `${got.bytes.length} bytes downloaded, ${expected.bytes.length} expected`);

      // The text box shows the same text read in the code page, line ends aside.
      const text = await page.$eval('#output', (e) => e.value);
      const codePage = c.settings.codePage ?? 1252;
      assert.equal(text, new TextDecoder(`windows-${codePage}`).decode(expected.bytes).replace(/\r\n/g, '\n'));
      assert.equal(await canvasEqualsPng(page, '#preview-sheet', readFileSync(path.join(work, 'preview.png'))), 'same');
      // The command line's warning lines, shown with the table.
      assert.deepEqual(await listed(page, '#warnings'), cliMessages(drawn.err).warnings);
      // The display frame is drawn: 128 x 64 display pixels at the chosen zoom, in a one-pixel outline.
      const zoom = Number(await page.$eval('#display-zoom', (e) => e.value));
      assert.deepEqual(await page.$eval('#display', (e) => [e.width, e.height]), [128 * zoom + 2, 64 * zoom + 2]);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('an edited text downloads as edited: in the code page, with CR LF line ends', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(dejavu);
    await setSettings(page, { size: 10, codePage: 1251, range: '192 - 195' });
    assert.equal(await convert(page), 'converted');
    const before = await download(page);
    await page.click('#output');
    await page.keyboard.down('Control');
    await page.keyboard.press('End');
    await page.keyboard.up('Control');
    await page.type('#output', "' \u0416\u0443\u043a\n");
    const edited = await download(page);
    const added = Buffer.from("' \xC6\xF3\xEA\r\n", 'latin1');
    assert.ok(edited.bytes.equals(Buffer.concat([before.bytes, added])), edited.bytes.subarray(-20).toString('latin1'));
    assert.equal(edited.name, before.name);
    await page.close();
  });

  // The glyph editor as a person uses it: a pixel clicked, a glyph made
  // wider, undone and made again; Convert asks before it drops the edits;
  // Save project keeps them as the fixes --take-edits makes of the same
  // download, and --project converts that project to the downloaded table.
  test('glyphs edited on the page are downloaded, asked for, and kept as the project\'s fixes', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(dejavu);
    await setSettings(page, { size: 10, range: '65 - 66' });
    assert.equal(await convert(page), 'converted');
    const before = await download(page);
    await page.waitForSelector('#glyph-editor:not([hidden])');
    assert.deepEqual(await page.$$eval('#edit-glyph option', (o) => o.map((e) => e.textContent)), ['65 (A)', '66 (B)']);
    const canvas = await page.$('#edit-canvas');
    const box = await canvas.boundingBox();
    // The top left pixel of A, in the middle of its cell.
    await page.mouse.click(box.x + 8, box.y + 8);
    const pixel = await download(page);
    assert.ok(!pixel.bytes.equals(before.bytes), 'the click changed nothing');
    assert.match(await page.$eval('#output-info', (e) => e.textContent), /edited/);
    await page.click('#edit-wider');
    const wider = await download(page);
    await page.click('#edit-undo');
    assert.ok((await download(page)).bytes.equals(pixel.bytes));
    await page.click('#edit-redo');
    const edited = await download(page);
    assert.ok(edited.bytes.equals(wider.bytes));
    assert.equal(await page.$eval('#output', (e) => e.value.replace(/\n/g, '\r\n')), edited.bytes.toString('latin1'));

    // Convert would drop them: asked first, and kept when the person says no.
    let asked = '';
    page.once('dialog', (d) => {
      asked = d.message();
      d.dismiss();
    });
    await page.click('#convert');
    await page.waitForFunction(() => /^Not converted/.test(document.getElementById('status').textContent));
    assert.match(asked, /^Discard your changes to the table\?/);
    assert.ok((await download(page)).bytes.equals(edited.bytes));

    // Saved: the fixes --take-edits makes of the downloaded table.
    const saved = await download(page, '#save-project');
    const text = saved.bytes.toString('utf8');
    assert.deepEqual([...text.matchAll(/^\[fix (\d+)\]$/gm)].map((m) => m[1]), ['65']);
    const dir = tempDir('fc-web-edits-');
    const font = path.join(dir, path.basename(dejavu));
    writeFileSync(font, readFileSync(dejavu));
    const cli = (args) => runCli(args, { cwd: dir });
    assert.equal(cli(['--font-file', path.basename(dejavu), '--size', '10', '--range', '65 - 66', '--save-project', 'cli.fcproj']).status, 0);
    writeFileSync(path.join(dir, 'plain.fcproj.expected'), readFileSync(path.join(dir, 'cli.fcproj')));
    writeFileSync(path.join(dir, 'edited.inc'), edited.bytes);
    const took = cli(['--project', 'cli.fcproj', '--take-edits', 'edited.inc']);
    assert.equal(took.status, 0, took.err);
    assert.equal(text, readFileSync(path.join(dir, 'cli.fcproj'), 'utf8'));
    writeFileSync(path.join(dir, 'page.fcproj'), text);
    const again = cli(['--project', 'page.fcproj']);
    assert.equal(again.status, 0, again.err);
    assert.ok(again.out.equals(edited.bytes), 'the saved project converts to another table');

    // Typed text the table no longer reads as is no fix: the project is
    // saved without it, and the status says why.
    await page.click('#output');
    await page.keyboard.down('Control');
    await page.keyboard.press('Home');
    await page.keyboard.up('Control');
    await page.keyboard.press('Delete');
    const without = await download(page, '#save-project');
    assert.equal(without.bytes.toString('utf8'), readFileSync(path.join(dir, 'plain.fcproj.expected'), 'utf8'));
    assert.match(await page.$eval('#status', (e) => e.textContent), /without your edits to the table: /);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a setting the command line refuses shows its message and converts nothing', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(dejavu);
    const cases = [
      { size: 'abc' }, { size: 10, style: 'Regular', range: '300 - 400' }, { size: 10, dpi: 20 },
      { size: 10, range: '32-126' }, { size: 0 },
    ];
    for (const settings of cases) {
      await setSettings(page, settings);
      assert.equal(await convert(page), 'failed');
      const cli = runCli(cliArgs(dejavu, settings));
      assert.notEqual(cli.status, 0);
      const said = cliMessages(cli.err);
      assert.equal(await page.$eval('#status', (e) => e.textContent), said.errors[0]);
      // Warnings the command line prints before its error stand beside it.
      assert.deepEqual(await listed(page, '#warnings'), said.warnings);
    }
    assert.equal(await page.$eval('#download', (e) => e.disabled), true);
    await page.close();
  });

  test('a size or style list is one value on the page: the settings parser\'s own message', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(dejavu);
    await setSettings(page, { size: '8,10' });
    const message = "Size: '8,10' is not a valid integer value";
    // While typing, by the boxes; on Convert, as the status.
    assert.deepEqual(await listed(page, '#setting-errors'), [message]);
    assert.equal(await page.$eval('#size', (e) => e.getAttribute('aria-invalid')), 'true');
    assert.equal(await convert(page), 'failed');
    assert.equal(await page.$eval('#status', (e) => e.textContent), message);
    await page.close();
  });

  test('the settings are kept for the next visit', limit, async () => {
    const page = await openPage();
    const settings = { size: '$0C', style: 'Bold Italic', range: '48 - 57', codePage: 1257, dpi: 120, cdata: true, scanX: true, fixedWidth: true };
    await setSettings(page, settings);
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    const shown = await page.evaluate(() => ({
      size: document.getElementById('size').value,
      style: document.getElementById('style').value,
      range: document.getElementById('range').value,
      codePage: Number(document.getElementById('codepage').value),
      dpi: Number(document.getElementById('dpi').value),
      cdata: document.getElementById('cdata').checked,
      scanX: document.getElementById('scan-x').checked,
      fixedWidth: document.getElementById('fixed-width').checked,
    }));
    assert.deepEqual(shown, settings);
    await page.close();
  });

  test('every on/off setting of the schema: its control gives the option\'s bytes, and is kept', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'fixture.bdf'));
    await setSettings(page, { size: 9, range: '32 - 33, 65, 87' });
    const flags = schema.filter((e) => e.kind === 'flag');
    assert.ok(flags.some((e) => e.key === 'invert'));
    // A check box clicked, or a flag's second radio button chosen.
    for (const e of flags) await page.click(e.controls.length === 2 ? `label[for="${e.controls[1]}"]` : `#${e.controls[0]}`);
    assert.equal(await convert(page), 'converted');
    const got = await download(page);
    const cli = runCli(['--font-file', 'fixture.bdf', '--size', '9', '--range', '32 - 33, 65, 87', ...flags.map((e) => e.option)],
      { cwd: testFonts });
    assert.equal(cli.status, 0, cli.err);
    assert.ok(got.bytes.equals(cli.out), 'the page\'s table differs from the command line\'s');
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    for (const e of flags) {
      assert.equal(await page.$eval(`#${e.controls[e.controls.length - 1]}`, (el) => el.checked), true, e.key);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Copy puts the text on the clipboard with CR LF line ends', limit, async () => {
    const page = await openPage();
    await cdp.send('Browser.grantPermissions', {
      origin: new URL(server.url).origin, permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'],
    });
    await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'fixture.bdf'));
    await setSettings(page, { size: 9 });
    assert.equal(await convert(page), 'converted');
    const got = await download(page);
    await page.click('#copy');
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('clipboard'));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), got.bytes.toString('latin1'));
    await page.close();
  });
});

describe('a collection\'s faces on the page', () => {
  test('the Face box lists a collection\'s faces and the face typed converts to --face\'s bytes', limit, async () => {
    const page = await openPage();
    const dejavu = '/usr/share/fonts/truetype/dejavu/';
    const ttc = path.join(tempDir('fc-web-faces-'), 'dejavu.ttc');
    writeCollection(ttc, [`${dejavu}DejaVuSans.ttf`, `${dejavu}DejaVuSerif.ttf`, `${dejavu}DejaVuSans-Bold.ttf`]);
    await (await page.$('#font-file')).uploadFile(ttc);
    await page.waitForFunction(() => document.querySelectorAll('#face-list option').length === 3);
    assert.deepEqual(await page.$$eval('#face-list option', (os) => os.map((o) => o.value)),
      ['DejaVu Sans Book', 'DejaVu Serif', 'DejaVu Sans Bold']);
    await typeInto(page, '#face', 'DejaVu Serif');
    await setSettings(page, { size: 12 });
    assert.equal(await convert(page), 'converted');
    const got = await download(page);
    const cli = cliTable(ttc, { size: 12, face: 'DejaVu Serif' });
    assert.equal(got.name, cli.name);
    assert.ok(got.bytes.equals(cli.bytes), 'the page\'s table differs from --face\'s');
    // A file of one face offers none.
    await (await page.$('#font-file')).uploadFile(`${dejavu}DejaVuSans.ttf`);
    await page.waitForFunction(() => document.querySelectorAll('#face-list option').length === 0);
    assert.equal(await page.$eval('#face', (e) => e.value), '');
    await page.close();
  });
});

describe('the display\'s settings on the page', () => {
  test('a bitmap font\'s pixel sizes, glyphs from an icon font, a program, steady digits and a budget', limit, async () => {
    const page = await openPage();
    const display = path.join(testFonts, 'display.bdf');
    await (await page.$('#font-file')).uploadFile(display);
    // The size list offers the bitmap font's own size, and the box takes it.
    await page.waitForFunction(() => document.getElementById('size').value === '12px');
    assert.deepEqual(await page.$$eval('#size-list option', (os) => os.map((o) => o.value)), ['12px']);

    const work = tempDir('fc-web-display-');
    const program = path.join(work, 'main.bas');
    writeFileSync(program, 'Print "17", 128 \' "A"\r\n');
    await (await page.$('#program-file')).uploadFile(program);
    await page.waitForFunction(() => !document.getElementById('program-clear').hidden);
    await typeInto(page, '#range', '106');
    await typeInto(page, '#glyphs', '128-129=display-icons.bdf:U+E000-U+E001');
    await (await page.$('#glyph-fonts')).uploadFile(path.join(testFonts, 'display-icons.bdf'));
    await page.waitForFunction(() => document.getElementById('glyph-font-names').textContent === 'display-icons.bdf');
    await page.click('#tabular-digits');
    await typeInto(page, '#budget', '40');
    assert.equal(await convert(page), 'failed');
    const refusal = await page.$eval('#status', (e) => e.textContent);
    assert.match(refusal, /^The table takes 65 bytes, over the budget of 40 bytes by 25/);

    await typeInto(page, '#budget', '80');
    assert.equal(await convert(page), 'converted');
    const got = await download(page);
    const settings = {
      size: '12px', range: '106', tabularDigits: true, budget: '80',
      glyphs: ['128-129=display-icons.bdf:U+E000-U+E001'],
    };
    const cli = runCli([...cliArgs('display.bdf', settings), '--range-from', program], { cwd: testFonts });
    assert.equal(cli.status, 0, cli.err);
    assert.ok(got.bytes.equals(cli.out), 'the page\'s table differs from the command line\'s');
    assert.equal(got.name, 'FcDisplay_12px.inc');
    assert.match(await page.$eval('#output-info', (e) => e.textContent), /\b65 of 80 bytes in flash/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('a picture as a glyph on the page', () => {
  test('a battery beside a degree sign is the command line\'s; a broken picture is refused by name', limit, async () => {
    const page = await openPage();
    const work = tempDir('fc-web-picture-');
    const png = path.join(work, 'battery.png');
    writeFileSync(png, picturePng(battery));
    const dejavu = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
    await (await page.$('#font-file')).uploadFile(dejavu);
    await typeInto(page, '#size', '16px');
    await typeInto(page, '#glyphs', '128=U+00B0\n129=battery.png');
    await (await page.$('#glyph-fonts')).uploadFile(png);
    await page.waitForFunction(() => document.getElementById('glyph-font-names').textContent === 'battery.png');
    assert.equal(await convert(page), 'converted');
    const got = await download(page);
    const cli = runCli(cliArgs(dejavu, { size: '16px', glyphs: ['128=U+00B0', '129=battery.png'] }), { cwd: work });
    assert.equal(cli.status, 0, cli.err);
    assert.ok(got.bytes.equals(cli.out), 'the page\'s table differs from the command line\'s');
    assert.match(got.bytes.toString('latin1'), /' from battery\.png\r\n/);
    // Inverted, for a highlighted line: the picture flipped with the rest, as --invert flips it.
    await page.click('#invert');
    assert.equal(await convert(page), 'converted');
    const inverted = await download(page);
    const cliInverted = runCli(cliArgs(dejavu, { size: '16px', invert: true, glyphs: ['128=U+00B0', '129=battery.png'] }),
      { cwd: work });
    assert.equal(cliInverted.status, 0, cliInverted.err);
    assert.ok(inverted.bytes.equals(cliInverted.out), 'the page\'s inverted table differs from the command line\'s');
    assert.ok(!inverted.bytes.equals(got.bytes));
    await page.click('#invert');

    // Cut short: refused with the picture's name, as the command line says it.
    const cut = path.join(work, 'cut.bmp');
    writeFileSync(cut, pictureBmp(battery).subarray(0, 60));
    await typeInto(page, '#glyphs', '129=cut.bmp');
    await (await page.$('#glyph-fonts')).uploadFile(cut);
    await page.waitForFunction(() => document.getElementById('glyph-font-names').textContent.includes('cut.bmp'));
    assert.equal(await convert(page), 'failed');
    const refused = runCli(cliArgs(dejavu, { size: '16px', glyphs: ['129=cut.bmp'] }), { cwd: work });
    assert.equal(refused.status, 1);
    const status = await page.$eval('#status', (e) => e.textContent);
    assert.match(status, /Glyph '129=cut\.bmp': Picture 'cut\.bmp' is cut short/);
    assert.ok(refused.err.includes("Glyph '129=cut.bmp': Picture 'cut.bmp' is cut short"), refused.err);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('the boxes as they are typed in', () => {
  // What the settings parser says while a person types, before any font is
  // chosen: the command line's words for the same settings. DejaVu Sans has
  // a glyph for each code these ranges select, so all its warnings are the
  // range's.
  // box: the one box a refused setting marks.
  const cases = [
    { settings: { range: '32-126' } },
    { settings: { range: '32 - 126, 160-255' } },
    { settings: { range: '126 - 32' } },
    { settings: { range: '0 - 40' } },
    { settings: { range: '65, 300' } },
    { settings: { range: '32 - 126' } },
    { settings: { size: 'abc' }, box: 'size' },
    { settings: { size: 10, dpi: 5000 }, box: 'dpi' },
    { settings: { size: 800 }, box: 'size' },
  ];
  test(cases.map((c) => JSON.stringify(c.settings)).join(' '), limit, async () => {
    const page = await openPage();
    for (const { settings, box } of cases) {
      const label = JSON.stringify(settings);
      await setSettings(page, settings);
      const cli = runCli(cliArgs(dejavu, settings));
      const said = cliMessages(cli.err);
      assert.equal(cli.status === 2, box !== undefined, label);
      assert.deepEqual(await listed(page, '#range-warnings'), box ? [] : said.warnings, label);
      assert.deepEqual(await listed(page, '#setting-errors'), box ? said.errors : [], label);
      const marked = await page.$$eval('[aria-invalid="true"]', (boxes) => boxes.map((b) => b.id));
      assert.deepEqual(marked, box ? [box] : [], label);
    }
    await page.close();
  });
});

// The installed files by size, to find the one a face's bytes came from.
function fileWithBytes(size, sha256) {
  for (const file of installedFontFiles()) {
    if (statSync(file).size !== size) continue;
    if (createHash('sha256').update(readFileSync(file)).digest('hex') === sha256) return file;
  }
  return null;
}

// Chooses an installed family as a person does, and waits for the page to
// choose its face for the style.
async function chooseFamily(page, family) {
  await page.select('#installed-font', family);
  const style = await page.$eval('#style', (e) => e.value);
  await page.waitForFunction((want) => document.body.dataset.faceChosen === want, {}, `${family}|${style}`);
}

describe('an installed font through Local Font Access', () => {
  const cases = [
    { family: 'DejaVu Sans', settings: { size: 14, style: 'Bold' } },
    { family: 'Liberation Serif', settings: { size: 12, style: 'Italic', cdata: true } },
    { family: 'FreeSans', settings: { size: 16, style: 'Bold Italic', scanX: true, range: '32 - 255' } },
  ];
  for (const c of cases) {
    test(`${c.family} ${JSON.stringify(c.settings)} equals --font-file on the face's file`, limit, async () => {
      const page = await openPage();
      await cdp.send('Browser.grantPermissions', { origin: new URL(server.url).origin, permissions: ['localFonts'] });
      await page.click('#installed-fonts-button');
      await page.waitForFunction(() => !document.getElementById('installed-font').disabled);
      await setSettings(page, c.settings);
      await chooseFamily(page, c.family);
      const face = await page.$eval('#installed-face', (e) => e.value);
      assert.notEqual(face, '');
      assert.match(await page.$eval('#font-name', (e) => e.textContent), /\(installed\)$/);
      assert.equal(await convert(page), 'converted', await page.$eval('#status', (e) => e.textContent));
      const got = await download(page);

      // The face's bytes, as the page had them, lead to the installed file.
      const { size, sha256 } = await page.evaluate(async (postscriptName) => {
        const [font] = await window.queryLocalFonts({ postscriptNames: [postscriptName] });
        const bytes = await (await font.blob()).arrayBuffer();
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        return { size: bytes.byteLength, sha256: [...digest].map((b) => b.toString(16).padStart(2, '0')).join('') };
      }, face);
      const file = fileWithBytes(size, sha256);
      assert.ok(file, `no installed file holds the bytes of ${face}`);
      const expected = cliTable(file, c.settings);
      assert.equal(got.name, expected.name);
      assert.ok(got.bytes.equals(expected.bytes), `${got.bytes.length} bytes downloaded, ${expected.bytes.length} from ${file}`);
      await page.close();
    });
  }
});

describe('an include file dropped on the check area', () => {
  const golden = readFileSync(path.join(root, 'tests/cli/golden/code-rows-proportional.inc'));
  const text = golden.toString('latin1');
  const cases = [
    { name: 'sound.inc', bytes: golden },
    { name: 'bad-hex.inc', bytes: Buffer.from(text.replace('$0C', '$0G'), 'latin1') },
    { name: 'lf-and-no-footer.inc', bytes: Buffer.from(text.split('\r\n').slice(0, -4).join('\n'), 'latin1') },
  ];
  for (const c of cases) {
    test(`${c.name}: the summary or each problem with its line, as --check gives them, and the preview`, limit, async () => {
      const page = await openPage();
      await page.evaluate(async (name, base64) => {
        const bytes = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
        const data = new DataTransfer();
        data.items.add(new File([bytes], name));
        const zone = document.getElementById('check-drop');
        zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
        zone.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
      }, c.name, c.bytes.toString('base64'));
      await page.waitForSelector('#check-result[data-checks]');

      const dir = tempDir('fc-web-check-');
      writeFileSync(path.join(dir, c.name), c.bytes);
      const cli = runCli(['--check', c.name, '--preview', 'preview.png'], { cwd: dir });
      const shown = await page.$eval('#check-result', (box) => ({
        ok: box.dataset.ok === 'true',
        head: box.querySelector('p').textContent,
        problems: [...box.querySelectorAll('li')].map((li) => {
          const line = li.querySelector('.line').textContent;
          return `${line.replace('line ', '')}: ${li.textContent.slice(line.length)}`;
        }),
      }));
      assert.equal(shown.ok, cli.status === 0);
      assert.deepEqual(shown.problems, cli.err.split('\n').filter(Boolean).map((l) => l.slice(c.name.length + 1)));
      if (shown.ok) assert.equal(`${shown.head}\n`, cli.out.toString('latin1'));
      if (!shown.ok) assert.ok(shown.problems.length > 0, 'a refused file with no problem listed');
      // Whatever decodes is drawn; the command line draws only a sound table.
      if (cli.status === 0) {
        assert.equal(await canvasEqualsPng(page, '#check-preview', readFileSync(path.join(dir, 'preview.png'))), 'same');
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

describe('an include file too large to be one', () => {
  test('dropped, it is refused unread with --check\'s message', limit, async () => {
    const page = await openPage();
    const limitBytes = 4 * 1024 * 1024;
    const name = 'huge.inc';
    // Made in the page: a file one byte past the reader's limit.
    await page.evaluate((fileName, size) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(size).fill(0x41)], fileName));
      const zone = document.getElementById('check-drop');
      zone.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    }, name, limitBytes + 1);
    await page.waitForSelector('#check-result[data-checks]');
    const dir = tempDir('fc-web-huge-');
    writeFileSync(path.join(dir, name), Buffer.alloc(limitBytes + 1, 0x41));
    const cli = runCli(['--check', name], { cwd: dir });
    assert.equal(cli.status, 1);
    assert.equal(await page.$eval('#check-result', (b) => b.dataset.ok), 'false');
    assert.deepEqual(await listed(page, '#check-result ul'), cliMessages(cli.err).errors);
    assert.equal(await page.$eval('#check-picture', (e) => e.hidden), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('offline once loaded', () => {
  test('the service worker keeps every file of the site, under a version of the build', () => {
    const worker = readFileSync(path.join(site, 'sw.js'), 'utf8');
    const version = worker.match(/^const VERSION = '([^']*)';$/m);
    assert.ok(version && /^[0-9a-f]{16}$/.test(version[1]), 'no build version in sw.js');
    const files = worker.match(/^const FILES = \[(.*)\];$/m);
    assert.ok(files, 'no file list in sw.js');
    const kept = files[1].split(', ').map((f) => f.replace(/^'|'$/g, '')).sort();
    const served = readdirSync(site).filter((f) => f !== 'sw.js');
    assert.deepEqual(kept, ['./', ...served].sort());
  });

  // A first visit in a browser that never saw the site: the page loads its
  // files, then the worker keeps them; the server is asked for each file of
  // the site once, the worker taking the page's copies from the HTTP cache.
  test('a first visit fetches each file of the site once', limit, async () => {
    const own = await serveSite();
    const fresh = await launchChromium(puppeteer, tempDir('fc-web-first-visit-'));
    try {
      const page = await fresh.newPage();
      page.setDefaultTimeout(WAIT_MS);
      await page.goto(own.url);
      await page.waitForSelector('body[data-ready]');
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: WAIT_MS });
      await page.waitForSelector('#offline-note:not([hidden])');
      // The warm-up has run too: nothing the page does later fetches more.
      await page.waitForSelector('body[data-warm]');
      const kept = await page.evaluate(async () => {
        const names = (await caches.keys()).filter((k) => k.startsWith('font-converter-'));
        return names.length === 1 ? (await (await caches.open(names[0])).keys()).length : -names.length;
      });
      const served = readdirSync(site);
      assert.equal(kept, served.length, 'the worker keeps every file but itself, and the page as ./');
      const counts = {};
      for (const p of own.requests) {
        const name = p === '/' ? 'index.html' : p.slice(1);
        counts[name] = (counts[name] || 0) + 1;
      }
      // A browser may ask for an icon the site does not have; nothing else.
      delete counts['favicon.ico'];
      assert.deepEqual(counts, Object.fromEntries(served.map((f) => [f, 1])), `requests: ${own.requests.join(' ')}`);
      await page.close();
    } finally {
      await fresh.close();
      await own.close();
    }
  });

  // The page once served, then the network off (the server closed as well):
  // a reload still shows the page, and it converts.
  test('a reload without the network shows the page, and it converts', limit, async () => {
    const own = await serveSite();
    const page = await browser.newPage();
    page.setDefaultTimeout(WAIT_MS);
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(own.url);
    await page.waitForSelector('body[data-ready]');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: WAIT_MS });
    await page.waitForSelector('#offline-note:not([hidden])');
    await own.close();
    const client = await page.createCDPSession();
    await client.send('Network.enable');
    await client.send('Network.emulateNetworkConditions', {
      offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    // Nothing is reachable: a file the worker has not kept fails.
    assert.equal(await page.evaluate(() => fetch('not-kept.txt').then(() => 'fetched', () => 'failed')), 'failed');

    const font = path.join(testFonts, 'fixture.bdf');
    await (await page.$('#font-file')).uploadFile(font);
    const settings = { size: 9, range: '32 - 33, 65, 87' };
    await setSettings(page, settings);
    assert.equal(await convert(page), 'converted', await page.$eval('#status', (e) => e.textContent));
    const cli = runCli(cliArgs(font, settings));
    assert.equal(cli.status, 0, cli.err);
    assert.equal(await page.$eval('#output', (e) => e.value), cli.out.toString('latin1').replace(/\r\n/g, '\n'));
    assert.deepEqual(errors, []);
    await client.send('Network.emulateNetworkConditions', {
      offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });
    await page.close();
  });

  // A first visit in a fresh profile, the network gone 150 ms after the page
  // loaded (every file answered "not found" from then on): the copy is kept
  // all the same, and a reload without the network shows the page.
  test('the network gone right after the first load: the page is kept for offline use', limit, async () => {
    const copy = tempDir('fc-web-early-offline-');
    cpSync(site, copy, { recursive: true });
    const own = await serveSite(copy);
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT_MS);
    await page.goto(own.url, { waitUntil: 'load' });
    await new Promise((resolve) => setTimeout(resolve, 150));
    for (const name of readdirSync(copy)) rmSync(path.join(copy, name), { recursive: true, force: true });
    await page.waitForSelector('body[data-offline="kept"]');
    const client = await page.createCDPSession();
    await client.send('Network.enable');
    await client.send('Network.emulateNetworkConditions', {
      offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    await context.close();
    await own.close();
  });

  // A copy of the site served; then a new build of it (another version): the
  // next visit installs the new worker, which keeps the new files only.
  test('a new build replaces the kept files', limit, async () => {
    const copy = tempDir('fc-web-site-');
    cpSync(site, copy, { recursive: true });
    const own = await serveSite(copy);
    const page = await browser.newPage();
    page.setDefaultTimeout(WAIT_MS);
    await page.goto(own.url);
    await page.waitForSelector('body[data-ready]');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: WAIT_MS });
    const first = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('font-converter-')));
    assert.equal(first.length, 1);

    // As web/build.sh makes it: a new version, and the new page's digest.
    const worker = readFileSync(path.join(copy, 'sw.js'), 'utf8');
    const index = readFileSync(path.join(copy, 'index.html'));
    const next = Buffer.from(index.toString('utf8').replace('<h1>Font Converter</h1>', '<h1>Font Converter next</h1>'));
    const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
    writeFileSync(path.join(copy, 'index.html'), next);
    writeFileSync(path.join(copy, 'sw.js'), worker.replace(/^const VERSION = '[^']*';$/m, "const VERSION = 'next-build';")
      .replaceAll(sha256(index), sha256(next)));
    await page.reload();
    await page.waitForFunction(async () =>
      JSON.stringify((await caches.keys()).filter((k) => k.startsWith('font-converter-'))) === '["font-converter-next-build"]',
    { timeout: WAIT_MS, polling: 200 });
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    assert.equal(await page.$eval('h1', (e) => e.textContent), 'Font Converter next');
    await page.close();
    await own.close();
  });
});

// fontconfig's pattern syntax: these characters are escaped in a family name.
const fcEscaped = (name) => name.replace(/[\\\-:,]/g, (c) => `\\${c}`);

describe('the face of an installed family is the one the command line takes', () => {
  // The command line asks fontconfig for the family at weight 80 or 200 and
  // slant 0 or 100 (fc-match makes the same match); the page picks among the
  // faces the browser lists. Every family on the machine, every style.
  const STYLES = [['Regular', 80, 0], ['Bold', 200, 0], ['Italic', 80, 100], ['Bold Italic', 200, 100]];
  test('every installed family, every style', { timeout: 1800000 }, async () => {
    const page = await openPage();
    await cdp.send('Browser.grantPermissions', { origin: new URL(server.url).origin, permissions: ['localFonts'] });
    await page.click('#installed-fonts-button');
    await page.waitForFunction(() => !document.getElementById('installed-font').disabled);
    const families = await page.$$eval('#installed-font option', (options) => options.map((o) => o.value).filter(Boolean));
    assert.ok(families.length > 5, `only ${families.length} families listed`);
    const faces = await page.evaluate(async () => (await window.queryLocalFonts()).map((x) => [x.family, x.postscriptName]));
    const mismatches = [];
    let compared = 0;
    for (const family of families) {
      const listed = faces.filter(([f]) => f === family).map(([, name]) => name);
      for (const [style, weight, slant] of STYLES) {
        const fc = execFileSync('fc-match', ['-f', '%{postscriptname}|%{family}', `${fcEscaped(family)}:weight=${weight}:slant=${slant}`],
          { encoding: 'utf8' });
        const [postscriptName, fcFamilies] = fc.split('|');
        // fontconfig stood another family in: the command line warns of a
        // substitute, and the page has no such face to choose.
        if (!fcFamilies.split(',').includes(family) || !listed.includes(postscriptName)) continue;
        await page.select('#style', style);
        await chooseFamily(page, family);
        const face = await page.$eval('#installed-face', (e) => e.value);
        compared++;
        if (face !== postscriptName) mismatches.push(`${family} ${style}: the page took ${face}, the command line ${postscriptName}`);
      }
    }
    assert.deepEqual(mismatches, []);
    assert.ok(compared >= families.length, `only ${compared} choices compared for ${families.length} families`);
    await page.close();
  });

  test('URW Bookman Regular converts from its Light face, as the command line does', limit, async (t) => {
    if (!installedFontFiles().some((f) => f.includes('URWBookman-Light.'))) {
      t.skip('fonts-urw-base35 is not installed');
      return;
    }
    const page = await openPage();
    await cdp.send('Browser.grantPermissions', { origin: new URL(server.url).origin, permissions: ['localFonts'] });
    await page.click('#installed-fonts-button');
    await page.waitForFunction(() => !document.getElementById('installed-font').disabled);
    const settings = { size: 12, style: 'Regular' };
    await setSettings(page, settings);
    await chooseFamily(page, 'URW Bookman');
    assert.equal(await page.$eval('#installed-face', (e) => e.value), 'URWBookman-Light');
    assert.equal(await convert(page), 'converted', await page.$eval('#status', (e) => e.textContent));
    const got = await download(page);
    const cli = runCli(['--font', 'URW Bookman', '--size', '12', '--style', 'Regular']);
    assert.equal(cli.status, 0, cli.err);
    // The table names differ (the face's file against the family's name):
    // the glyphs' bytes after the first line are what must be equal.
    const body = (b) => b.toString('latin1').split('\r\n').slice(1).join('\r\n');
    assert.equal(body(got.bytes), body(cli.out));
    await page.close();
  });
});

// axe-core's rules on the page as it stands: the violations, each with the
// elements it found.
async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) {
    await page.addScriptTag({ path: path.join(root, 'web/node_modules/axe-core/axe.min.js') });
  }
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  return violations;
}

async function dropInclude(page, name, bytes) {
  const checks = await page.$eval('#check-result', (b) => Number(b.dataset.checks || 0));
  await page.evaluate((fileName, base64) => {
    const data = new DataTransfer();
    data.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], fileName));
    document.getElementById('check-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, name, bytes.toString('base64'));
  await page.waitForFunction((n) => Number(document.getElementById('check-result').dataset.checks || 0) > n, {}, checks);
}

describe('the page as a person meets it', () => {
  const golden = readFileSync(path.join(root, 'tests/cli/golden/code-columns-proportional.inc'));

  for (const viewport of [{ width: 1280, height: 900 }, { width: 390, height: 844, isMobile: true, hasTouch: true }]) {
    test(`axe-core finds nothing at ${viewport.width} x ${viewport.height}: at start, converted, checked, failed`, limit, async () => {
      const page = await openPage();
      await page.setViewport(viewport);
      const states = {};
      states.start = await axeViolations(page);
      await (await page.$('#font-file')).uploadFile(dejavu);
      await setSettings(page, { size: 18, range: '32 - 255' });
      assert.equal(await convert(page), 'converted');
      await page.select('#display-zoom', '8');
      states.converted = await axeViolations(page);
      await dropInclude(page, 'table.inc', golden);
      await dropInclude(page, 'damaged.inc', Buffer.from(golden.toString('latin1').replace('$0C', '$0G'), 'latin1'));
      states.checked = await axeViolations(page);
      await setSettings(page, { size: 'abc' });
      assert.equal(await convert(page), 'failed');
      states.failed = await axeViolations(page);
      assert.deepEqual(states, { start: [], converted: [], checked: [], failed: [] });
      await page.close();
    });
  }

  test('the keyboard: the file buttons show the focus, and Convert keeps it', limit, async () => {
    const page = await openPage();
    // Tab from the top of the page to each file box: its button is outlined.
    for (const [id, label] of [['font-file', 'Open font file'], ['check-file', 'Open include file']]) {
      await page.evaluate(() => document.activeElement && document.activeElement.blur());
      let reached = false;
      for (let i = 0; i < 60 && !reached; i++) {
        await page.keyboard.press('Tab');
        reached = await page.evaluate((want) => document.activeElement && document.activeElement.id === want, id);
      }
      assert.ok(reached, `Tab never reached #${id}`);
      const ring = await page.$eval(`label[for="${id}"]`, (e) => {
        const style = getComputedStyle(e);
        return { style: style.outlineStyle, width: parseFloat(style.outlineWidth), text: e.textContent };
      });
      assert.ok(ring.text.startsWith(label));
      assert.notEqual(ring.style, 'none', `no focus ring on ${label}`);
      assert.ok(ring.width >= 2, `a ${ring.width}px focus ring on ${label}`);
    }
    await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'fixture.bdf'));
    await setSettings(page, { size: 9 });
    // Clicked, and with Enter in the size box: the focus stays where it was.
    await page.focus('#convert');
    assert.equal(await convert(page), 'converted');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'convert');
    const runs = await page.$eval('body', (b) => Number(b.dataset.runs || 0));
    await page.focus('#size');
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => Number(document.body.dataset.runs || 0) > n, {}, runs);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'size');
    await page.close();
  });

  test('a refused setting\'s message goes once corrected; a failed conversion leaves no table', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'fixture.bdf'));
    await setSettings(page, { size: 9 });
    assert.equal(await convert(page), 'converted');
    assert.notEqual(await page.$eval('#output', (e) => e.value), '');
    await typeInto(page, '#dpi', '20');
    assert.equal(await convert(page), 'failed');
    const refused = await page.$eval('#status', (e) => e.textContent);
    assert.match(refused, /^Dpi 20 is out of range/);
    // Nothing of the earlier table is left to copy or download as if it were this one.
    assert.deepEqual(await page.evaluate(() => ({
      text: document.getElementById('output').value,
      download: document.getElementById('download').disabled,
      copy: document.getElementById('copy').disabled,
      sheet: document.getElementById('preview-sheet').width,
    })), { text: '', download: true, copy: true, sheet: 0 });
    await typeInto(page, '#dpi', '96');
    assert.deepEqual(await listed(page, '#setting-errors'), []);
    const status = await page.$eval('#status', (e) => ({ text: e.textContent, error: e.classList.contains('error') }));
    assert.equal(status.error, false, status.text);
    assert.notEqual(status.text, refused);
    await page.close();
  });

  test('a size too large for the chosen font is refused while it is typed, with the largest size that fits', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(dejavu);
    const checks = () => page.$eval('body', (b) => Number(b.dataset.fontChecks || 0));
    await page.waitForFunction(() => Number(document.body.dataset.fontChecks || 0) > 0);
    const before = await checks();
    await typeInto(page, '#size', '200');
    await page.waitForFunction((n) => Number(document.body.dataset.fontChecks || 0) > n
      && document.getElementById('size').value === '200', {}, before);
    await page.waitForFunction(() => !document.getElementById('setting-errors').hidden);
    const [message] = await listed(page, '#setting-errors');
    const m = message.match(/^Font size is too large, maximum pixels is 50 x 50: the largest size that fits is (\d+) points at 96 dpi$/);
    assert.ok(m, message);
    // The command line's words, and the desktop program's beside its size line.
    assert.deepEqual(cliMessages(runCli(cliArgs(dejavu, { size: 200 })).err).errors, [message]);
    assert.equal(await page.$eval('#size', (e) => e.getAttribute('aria-invalid')), 'true');
    // The largest size is one the command line converts; one more it refuses.
    assert.equal(runCli(cliArgs(dejavu, { size: Number(m[1]) })).status, 0);
    assert.equal(runCli(cliArgs(dejavu, { size: Number(m[1]) + 1 })).status, 1);
    // Convert says the same; a size that fits takes the message away.
    assert.equal(await convert(page), 'failed');
    assert.equal(await page.$eval('#status', (e) => e.textContent), message);
    await typeInto(page, '#size', m[1]);
    await page.waitForFunction(() => document.getElementById('setting-errors').hidden, {});
    assert.equal(await page.$eval('#status', (e) => e.classList.contains('error')), false);
    assert.equal(await convert(page), 'converted');
    await page.close();
  });

  test('a size too large for the font stays refused when another setting changes', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(dejavu);
    await page.waitForFunction(() => Number(document.body.dataset.fontChecks || 0) > 0);
    await typeInto(page, '#size', '200');
    await page.waitForFunction(() => !document.getElementById('setting-errors').hidden);
    // Every setting of the schema measures the font again: a flag too.
    for (const e of schema.filter((entry) => entry.kind === 'flag')) {
      const checks = await page.$eval('body', (b) => Number(b.dataset.fontChecks || 0));
      await page.click(e.controls.length === 2 ? `label[for="${e.controls[1]}"]` : `#${e.controls[0]}`);
      await page.waitForFunction((n) => Number(document.body.dataset.fontChecks || 0) > n, {}, checks);
      const said = await listed(page, '#setting-errors');
      assert.equal(said.length, 1, e.key);
      assert.match(said[0], /^Font size is too large, maximum pixels is 50 x 50: the largest size that fits is \d+ points/, e.key);
    }
    await page.close();
  });

  test('on a 390 x 844 phone: nothing wider than its panel, the display box as wide as its picture, 44 px targets', limit, async () => {
    const page = await openPage();
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await (await page.$('#font-file')).uploadFile(dejavu);
    await setSettings(page, { size: 14 });
    assert.equal(await convert(page), 'converted');
    const found = await phoneLayout(page);
    assert.deepEqual(found.overflow, []);
    assert.deepEqual(found.small, []);
    assert.ok(found.display.box >= found.display.canvas, `the display box is ${found.display.box} px for a ${found.display.canvas} px picture`);
    await page.close();
  });
});

// What a phone's screen would show amiss: anything wider than its panel, a
// control less than 44 pixels high, and the display box against its picture.
async function phoneLayout(page) {
  return page.evaluate(() => {
    const out = { overflow: [], small: [], display: null };
    for (const panel of document.querySelectorAll('.panel')) {
      const edge = panel.getBoundingClientRect();
      for (const e of panel.querySelectorAll('*')) {
        const r = e.getBoundingClientRect();
        if (r.width === 0 || e.closest('.picture-box') && e.tagName === 'CANVAS') continue;
        if (r.right > edge.right + 0.5 || r.left < edge.left - 0.5) out.overflow.push(`${e.tagName}#${e.id}.${e.className} ${r.left}-${r.right} in ${edge.left}-${edge.right}`);
      }
    }
    const targets = 'button, .button, select, input[type="text"], .segmented label, label.check, textarea';
    for (const e of document.querySelectorAll(targets)) {
      const r = e.getBoundingClientRect();
      if (r.width > 0 && r.height < 44) out.small.push(`${e.tagName}#${e.id} ${e.textContent.trim().slice(0, 20)}: ${r.height}px`);
    }
    const box = document.querySelector('.display-box');
    const canvas = document.getElementById('display');
    out.display = { box: box.clientWidth, canvas: canvas.width };
    return out;
  });
}

// A project as a person opens it: the files it names that the page cannot
// reach chosen again, its fixes applied as --project applies them, conflicts
// shown with both pictures and settled glyph by glyph, and what Save project
// downloads converted by --project to the page's table.
describe('a project opened and saved on the page', () => {
  const projectFont = path.join(testFonts, 'project.bdf');
  const elsewhere = '/home/ann/fonts/project.bdf';
  const projectText = (fontFile) => `font-converter-project 1\nfont-file = ${fontFile}\nsize = 9\nrange = 65 - 66, 200\n\n${projectFixes}\n`;

  // The command line's table of a project's text, read with the real path.
  function cliProject(text, args = []) {
    const dir = tempDir('fc-web-cli-project-');
    writeFileSync(path.join(dir, 'p.fcproj'), text.split(elsewhere).join(projectFont));
    const r = runCli(['--project', 'p.fcproj', ...args], { cwd: dir });
    assert.equal(r.status, 0, r.err);
    return r.out;
  }

  async function openProject(page, file) {
    await (await page.$('#project-file')).uploadFile(file);
  }

  test('chosen again, converted with its fixes; conflicts kept and dropped glyph by glyph; saved', limit, async () => {
    const page = await openPage();
    const dir = tempDir('fc-web-project-');
    const file = path.join(dir, 'clock.fcproj');
    writeFileSync(file, projectText(elsewhere));
    await openProject(page, file);
    await page.waitForSelector('#project-ask:not([hidden])');
    const asked = await page.$eval('#project-ask-list', (e) => e.textContent);
    assert.match(asked, /This project converts \/home\/ann\/fonts\/project\.bdf: choose that file/);
    // Nothing changes until the file is there.
    assert.equal(await page.$eval('#size', (e) => e.value), '10');
    assert.equal(await page.$eval('body', (b) => b.dataset.project), undefined);
    await (await page.$('#project-ask-0')).uploadFile(projectFont);
    await page.waitForSelector('body[data-project="clock.fcproj"]');
    assert.deepEqual(await page.evaluate(() => [document.getElementById('size').value, document.getElementById('range').value,
      document.getElementById('font-name').textContent]), ['9', '65 - 66, 200', 'project.bdf']);
    assert.match(await page.$eval('#project-info', (e) => e.textContent), /2 fixed glyphs \(codes 65, 200\)/);

    assert.equal(await convert(page), 'converted', await page.$eval('#status', (e) => e.textContent));
    assert.ok((await download(page)).bytes.equals(cliProject(projectText(elsewhere))), 'the page\'s table differs from --project\'s');
    assert.match(await page.$eval('#progress', (e) => e.textContent), /2 of them as you fixed them/);

    // Code page 1250 gives 200 to another letter: its fix conflicts. 65
    // leaves the range: its fix waits in the project, and is no conflict.
    await page.select('#codepage', '1250');
    await typeInto(page, '#range', '66, 200');
    assert.equal(await convert(page), 'failed');
    assert.match(await page.$eval('#status', (e) => e.textContent), /^One fix conflicts with this conversion/);
    assert.equal(await page.$eval('#download', (e) => e.disabled), true);
    const conflicts = await page.$$eval('#conflict-list > li', (items) => items.map((li) => ({
      code: Number(li.dataset.code),
      pictures: li.querySelectorAll('canvas').length,
      text: li.textContent,
    })));
    assert.deepEqual(conflicts.map((c) => [c.code, c.pictures]), [[200, 2]]);
    // The fix as drawn for 200: a cell for each pixel, ink where the fix has '#'.
    const inkCells = await page.$eval('#conflict-list > li[data-code="200"] canvas[aria-label$="your fix"]', (canvas) => {
      const cell = (canvas.width - 1) / 5;
      const g = canvas.getContext('2d');
      let ink = 0;
      for (let y = 0; y + 1 < canvas.height / cell; y++) {
        for (let x = 0; x < 5; x++) if (g.getImageData(x * cell + cell / 2, y * cell + cell / 2, 1, 1).data[0] === 0) ink++;
      }
      return ink;
    });
    assert.equal(inkCells, (projectFixes.split('[fix 200]')[1].match(/ [.#]+/g) || []).join('').split('#').length - 1);
    assert.deepEqual(await axeViolations(page), []);
    // At a phone's width: the pictures and the choices within the panel,
    // every choice a finger's size (the width alone: a touch screen reloads the page).
    await page.setViewport({ width: 390, height: 844 });
    const phone = await phoneLayout(page);
    assert.deepEqual([phone.overflow, phone.small], [[], []]);
    assert.deepEqual(await axeViolations(page), []);
    await page.setViewport({ width: 1280, height: 900 });

    await page.click('#conflict-list > li[data-code="200"] input[value="drop"]');
    assert.match(await page.$eval('#status', (e) => e.textContent), /Each conflict has its choice/);
    await page.click('#conflict-list > li[data-code="200"] input[value="keep"]');
    assert.equal(await convert(page), 'converted', await page.$eval('#status', (e) => e.textContent));
    const chosen = await download(page);
    assert.ok(chosen.bytes.equals(cliProject(projectText(elsewhere), ['--codepage', '1250', '--range', '66, 200', '--keep-fixes'])));
    const warned = await listed(page, '#warnings');
    assert.ok(warned.includes('fix kept all the same: code 200: the font draws code 200 otherwise than when it was fixed'), warned.join('\n'));
    assert.ok(warned.includes('the fix of code 65 not used: the range does not hold it (the project keeps it)'), warned.join('\n'));
    assert.equal(await page.$eval('#conflicts', (e) => e.hidden), true);
    assert.match(await page.$eval('#project-info', (e) => e.textContent), /2 fixed glyphs \(codes 65, 200\)/);

    // Saved: the path as the project had it, the settings as they stand, the fix kept.
    const saved = await download(page, '#save-project');
    assert.equal(saved.name, 'clock.fcproj');
    const text = saved.bytes.toString('utf8');
    assert.match(text, /^font-file = \/home\/ann\/fonts\/project\.bdf$/m);
    assert.match(text, /^code-page = 1250$/m);
    assert.deepEqual([...text.matchAll(/^\[fix (\d+)\]$/gm)].map((m) => m[1]), ['65', '200']);
    assert.ok(chosen.bytes.equals(cliProject(text, ['--keep-fixes'])));
    // The kept fix is saved made anew over the new drawing: the project converts again without a choice.
    assert.ok(chosen.bytes.equals(cliProject(text)));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a file it cannot read shows the message with the line, and the page stays as it was', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(projectFont);
    await typeInto(page, '#size', '9');
    await typeInto(page, '#range', '65 - 66');
    const dir = tempDir('fc-web-bad-project-');
    const cases = [
      ['unknown.fcproj', `font-converter-project 1\nfont-file = ${projectFont}\nsize = 9\ncolour = red\n`],
      ['tall.fcproj', `font-converter-project 1\nfont-file = ${projectFont}\n[fix 65]\nbaseline = 1\n${'#. #.\n'.repeat(51)}`],
      ['font.fcproj', readFileSync(projectFont, 'latin1')],
    ];
    for (const [name, text] of cases) {
      const file = path.join(dir, name);
      writeFileSync(file, text, 'latin1');
      const cli = runCli(['--project', name], { cwd: dir });
      assert.equal(cli.status, 1);
      const refusals = await page.$eval('body', (b) => Number(b.dataset.projectRefusals || 0));
      if (name === 'font.fcproj') {
        // Dropped on the page, as a person may drop it.
        await page.evaluate((fileName, base64) => {
          const data = new DataTransfer();
          data.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], fileName));
          document.getElementById('font-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
        }, name, readFileSync(file).toString('base64'));
      } else {
        await openProject(page, file);
      }
      await page.waitForFunction((n) => Number(document.body.dataset.projectRefusals || 0) > n, {}, refusals);
      assert.deepEqual(await listed(page, '#project-problems'), [cliMessages(cli.err).errors[0]]);
      assert.deepEqual(await page.evaluate(() => [document.getElementById('size').value, document.getElementById('range').value,
        document.getElementById('font-name').textContent, document.body.dataset.project || '']), ['9', '65 - 66', 'project.bdf', '']);
    }
    // A file it names that the person does not choose: Cancel, and nothing changed.
    const missing = path.join(dir, 'missing.fcproj');
    writeFileSync(missing, projectText(elsewhere).replace('size = 9', 'size = 12'));
    await openProject(page, missing);
    await page.waitForSelector('#project-ask:not([hidden])');
    await page.click('#project-ask-cancel');
    assert.equal(await page.$eval('#project-ask', (e) => e.hidden), true);
    assert.equal(await page.$eval('#size', (e) => e.value), '9');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a family name found among the installed fonts; a glyph source\'s file chosen again', limit, async () => {
    const page = await openPage();
    await cdp.send('Browser.grantPermissions', { origin: new URL(server.url).origin, permissions: ['localFonts'] });
    const symbols = '/usr/share/fonts/opentype/urw-base35/D050000L.otf';
    const text = 'font-converter-project 1\nfont = dejavu sans\nstyle = Bold\nsize = 12\nrange = 48 - 57, 176\n'
      + 'glyph = 176=U+00B0\nglyph = 129-130=/home/ann/icons/D050000L.otf:U+0048-U+0049\ntabular-digits = yes\n';
    const dir = tempDir('fc-web-family-project-');
    const file = path.join(dir, 'family.fcproj');
    writeFileSync(file, text);
    await openProject(page, file);
    await page.waitForSelector('#project-ask:not([hidden])');
    // The family is installed: once the browser's list is looked through,
    // only the glyph source's file is asked for.
    await page.waitForFunction(() => ![...document.querySelectorAll('#project-ask-list .what')]
      .some((e) => /looking for it/.test(e.textContent)));
    const asked = await page.$$eval('#project-ask-list > li', (items) => items.map((li) => li.querySelector('.what').textContent));
    assert.deepEqual(asked, ['Its glyph setting on line 7 draws from /home/ann/icons/D050000L.otf: choose that file']);
    await (await page.$('#project-ask-0')).uploadFile(symbols);
    await page.waitForSelector('body[data-project="family.fcproj"]');
    await page.waitForFunction(() => document.body.dataset.faceChosen === 'DejaVu Sans|Bold');
    assert.match(await page.$eval('#font-name', (e) => e.textContent), /\(installed\)$/);
    assert.equal(await convert(page), 'converted', await page.$eval('#status', (e) => e.textContent));
    const got = await download(page);
    writeFileSync(file, text.replace('/home/ann/icons/D050000L.otf', symbols));
    const cli = runCli(['--project', 'family.fcproj'], { cwd: dir });
    assert.equal(cli.status, 0, cli.err);
    assert.ok(got.bytes.equals(cli.out), 'the page\'s table differs from --project\'s');
    // Saved, it names the family as the project did, and the glyph's file as written.
    const saved = (await download(page, '#save-project')).bytes.toString('utf8');
    assert.match(saved, /^font = dejavu sans$/m);
    assert.match(saved, /^glyph = 129-130=\/home\/ann\/icons\/D050000L\.otf:U\+0048-U\+0049$/m);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a family the browser does not list: its font file asked for, and the family kept', limit, async () => {
    const page = await openPage();
    await cdp.send('Browser.grantPermissions', { origin: new URL(server.url).origin, permissions: ['localFonts'] });
    const dir = tempDir('fc-web-unlisted-project-');
    const file = path.join(dir, 'unlisted.fcproj');
    writeFileSync(file, 'font-converter-project 1\nfont = Fc Project\nsize = 9\nrange = 65 - 66\n');
    await openProject(page, file);
    await page.waitForSelector('#project-ask:not([hidden])');
    await page.waitForFunction(() => !/looking for it/.test(document.querySelector('#project-ask-list .what').textContent));
    assert.deepEqual(await page.$$eval('#project-ask-list .what', (items) => items.map((e) => e.textContent)),
      ['This project converts the installed family Fc Project, which this browser does not list: choose its font file']);
    await (await page.$('#project-ask-0')).uploadFile(projectFont);
    await page.waitForSelector('body[data-project="unlisted.fcproj"]');
    assert.equal(await convert(page), 'converted', await page.$eval('#status', (e) => e.textContent));
    const got = await download(page);
    assert.ok(got.bytes.equals(runCli(['--font-file', projectFont, '--size', '9', '--range', '65 - 66']).out));
    const saved = (await download(page, '#save-project')).bytes.toString('utf8');
    assert.match(saved, /^font = Fc Project$/m);
    assert.doesNotMatch(saved, /font-file/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The WCAG contrast of two CSS colours ("rgb(43, 100, 200)").
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/[\d.]+/g).slice(0, 3).map(Number).map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

describe('files, names and the focus as a person meets them again', () => {
  test('a font file rebuilt under its name is read again at Convert, and chosen again it converts as it is now', limit, async () => {
    const page = await openPage();
    const dir = tempDir('fc-web-rebuilt-');
    const file = path.join(dir, 'mine.bdf');
    cpSync(path.join(testFonts, 'fixture.bdf'), file);
    await (await page.$('#font-file')).uploadFile(file);
    // The chooser is emptied: the same name chosen again is a change the page sees.
    assert.equal(await page.$eval('#font-file', (e) => e.value), '');
    await setSettings(page, { size: 9, range: '32 - 126' });
    assert.equal(await convert(page), 'converted');
    const first = await page.$eval('#output', (e) => e.value);
    // Rebuilt: Convert reads the file again, and never gives the old table for it.
    writeFileSync(file, readFileSync(path.join(testFonts, 'project.bdf')));
    const outcome = await convert(page);
    if (outcome === 'failed') {
      assert.match(await page.$eval('#status', (e) => e.textContent), /^mine\.bdf has changed or gone since it was chosen: choose it again/);
      assert.equal(await page.$eval('#output', (e) => e.value), '');
      assert.equal(await page.$eval('#download', (e) => e.disabled), true);
    } else {
      assert.notEqual(await page.$eval('#output', (e) => e.value), first);
    }
    await (await page.$('#font-file')).uploadFile(file);
    // The rebuilt font is a bitmap font: the size box takes its own size.
    await page.waitForFunction(() => /px$/.test(document.getElementById('size').value));
    const size = await page.$eval('#size', (e) => e.value);
    assert.equal(await convert(page), 'converted');
    const got = await download(page);
    assert.ok(got.bytes.equals(runCli(cliArgs(file, { size, range: '32 - 126' })).out));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a file that is no font is refused as it is chosen, and no table of the font before stays', limit, async () => {
    const page = await openPage();
    const dir = tempDir('fc-web-no-font-');
    const png = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex');
    const ttf = readFileSync(dejavu);
    const cases = [['empty.ttf', Buffer.alloc(0)], ['notes.ttf', Buffer.from('not a font\n')], ['picture.ttf', png],
      ['cut.ttf', ttf.subarray(0, 2000)]];
    for (const [name, bytes] of cases) {
      await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'fixture.bdf'));
      await setSettings(page, { size: 9 });
      assert.equal(await convert(page), 'converted');
      const refusals = await page.$eval('body', (b) => Number(b.dataset.fontRefusals || 0));
      writeFileSync(path.join(dir, name), bytes);
      await (await page.$('#font-file')).uploadFile(path.join(dir, name));
      await page.waitForFunction((n) => Number(document.body.dataset.fontRefusals || 0) > n, {}, refusals);
      const state = await page.evaluate(() => ({
        font: document.getElementById('font-name').textContent,
        status: document.getElementById('status').className,
        output: document.getElementById('output').value,
        download: document.getElementById('download').disabled,
        convert: document.getElementById('convert').disabled,
        // The progress counts no table and draws no glyph of the font before.
        progress: document.getElementById('progress').textContent,
        grid: (() => {
          const g = document.getElementById('grid');
          return g.getContext('2d').getImageData(0, 0, g.width, g.height).data.some((v) => v !== 0);
        })(),
      }));
      assert.deepEqual(state, { font: `none: ${name} is not a font this page can read`, status: 'status error', output: '',
        download: true, convert: true, progress: '', grid: false }, name);
      assert.match(await page.$eval('#status', (e) => e.textContent), new RegExp(name.replace('.', '\\.')), name);
      // A good font again: the red words about the file before go.
      await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'fixture.bdf'));
      await page.waitForFunction(() => document.getElementById('status').className === 'status');
      assert.deepEqual(await listed(page, '#setting-errors'), []);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a file chosen for a family the browser does not list: the table is named after the family, as --project names it', limit, async () => {
    const page = await openPage();
    await cdp.send('Browser.grantPermissions', { origin: new URL(server.url).origin, permissions: ['localFonts'] });
    const projectFont = path.join(testFonts, 'project.bdf');
    const dir = tempDir('fc-web-family-name-');
    const file = path.join(dir, 'named.fcproj');
    writeFileSync(file, 'font-converter-project 1\nfont = Fc Elsewhere\nsize = 9\nrange = 65 - 66\n');
    // A table of other settings first: once the project is open, it is not left to download.
    await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'fixture.bdf'));
    await setSettings(page, { size: 9 });
    assert.equal(await convert(page), 'converted');
    await (await page.$('#project-file')).uploadFile(file);
    await page.waitForSelector('#project-ask:not([hidden])');
    // The question comes at once: the list of installed fonts is looked through meanwhile.
    assert.match(await page.$eval('#status', (e) => e.textContent), /^Choose the file named\.fcproj names/);
    await page.waitForFunction(() => /which this browser does not list/.test(document.querySelector('#project-ask-list .what').textContent));
    await (await page.$('#project-ask-0')).uploadFile(projectFont);
    await page.waitForSelector('body[data-project="named.fcproj"]');
    assert.deepEqual(await page.evaluate(() => [document.getElementById('output').value,
      document.getElementById('download').disabled]), ['', true]);
    // Its files chosen, the question goes and the focus is on Convert.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'convert');
    assert.equal(await convert(page), 'converted', await page.$eval('#status', (e) => e.textContent));
    const got = await download(page);
    assert.equal(got.name, 'FcElsewhere_9.inc');
    const fromFile = runCli(['--font-file', projectFont, '--size', '9', '--range', '65 - 66']).out.toString('latin1');
    assert.equal(got.bytes.toString('latin1'), fromFile.split('FcProject').join('FcElsewhere'));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the focus after the project\'s question, its Cancel and Close project; the focus rings at 3:1', limit, async () => {
    const page = await openPage();
    const dir = tempDir('fc-web-focus-');
    const file = path.join(dir, 'asks.fcproj');
    writeFileSync(file, 'font-converter-project 1\nfont-file = /nowhere/project.bdf\nsize = 9\nrange = 65 - 66\n');
    await (await page.$('#project-file')).uploadFile(file);
    await page.waitForSelector('#project-ask:not([hidden])');
    await page.focus('#project-ask-cancel');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#project-ask', { hidden: true });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'project-file');
    await (await page.$('#project-file')).uploadFile(file);
    await page.waitForSelector('#project-ask:not([hidden])');
    await (await page.$('#project-ask-0')).uploadFile(path.join(testFonts, 'project.bdf'));
    await page.waitForSelector('body[data-project="asks.fcproj"]');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'convert');
    await page.focus('#close-project');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.body.dataset.project);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'project-file');

    // Tabbed to, each file button and each of Table's and Scan's buttons
    // shows a ring of at least 3:1 against the panel.
    const panel = await page.$eval('.panel', (e) => getComputedStyle(e).backgroundColor);
    for (const [id, ring] of [['program-file', 'label[for="program-file"]'], ['glyph-fonts', 'label[for="glyph-fonts"]'],
      ['table-code', 'label[for="table-code"]'], ['scan-columns', 'label[for="scan-columns"]']]) {
      await page.evaluate(() => document.activeElement && document.activeElement.blur());
      let reached = false;
      for (let i = 0; i < 80 && !reached; i++) {
        await page.keyboard.press('Tab');
        reached = await page.evaluate((want) => document.activeElement && document.activeElement.id === want, id);
      }
      assert.ok(reached, `Tab never reached #${id}`);
      const style = await page.$eval(ring, (e) => {
        const s = getComputedStyle(e);
        return { style: s.outlineStyle, width: parseFloat(s.outlineWidth), color: s.outlineColor };
      });
      assert.notEqual(style.style, 'none', `no focus ring on #${id}`);
      assert.ok(style.width >= 2, `a ${style.width}px ring on #${id}`);
      assert.ok(contrast(style.color, panel) >= 3, `the ring of #${id} is ${contrast(style.color, panel).toFixed(2)}:1`);
    }
    assert.deepEqual(await axeViolations(page), []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('glyph files: the button named when one is missing, a line with a folder, a font dropped on the box; a .bas dropped gives the range', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'display.bdf'));
    await page.waitForFunction(() => document.getElementById('size').value === '12px');
    await typeInto(page, '#range', '106');
    await typeInto(page, '#glyphs', '128-129=/home/ann/fonts/display-icons.bdf:U+E000-U+E001');
    assert.match(await page.$eval('#glyph-font-names', (e) => e.textContent), /not chosen yet: display-icons\.bdf \(choose with Font files for glyphs/);
    assert.equal(await convert(page), 'failed');
    assert.match(await page.$eval('#status', (e) => e.textContent), /does not exist or is not a file: choose the file with Font files for glyphs/);
    // Dropped on the glyph box: a glyph font, not the table's.
    await page.evaluate((base64) => {
      const data = new DataTransfer();
      data.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], 'display-icons.bdf'));
      document.getElementById('glyphs').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    }, readFileSync(path.join(testFonts, 'display-icons.bdf')).toString('base64'));
    await page.waitForFunction(() => document.getElementById('glyph-font-names').textContent === 'display-icons.bdf');
    assert.equal(await page.$eval('#font-name', (e) => e.textContent), 'display.bdf');
    assert.equal(await convert(page), 'converted', await page.$eval('#status', (e) => e.textContent));
    const cli = runCli([...cliArgs('display.bdf', { size: '12px', range: '106', glyphs: ['128-129=display-icons.bdf:U+E000-U+E001'] })],
      { cwd: testFonts });
    assert.equal(cli.status, 0, cli.err);
    const got = (await download(page)).bytes.toString('latin1');
    // The comment names the file as its line writes it; the bytes are the same.
    assert.equal(got.split('/home/ann/fonts/').join(''), cli.out.toString('latin1'));
    // A program dropped on the page: its characters, not a check.
    const checks = await page.$eval('#check-result', (b) => Number(b.dataset.checks || 0));
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(['Include "x.inc"\r\nPrint "17"\r\n'], 'main.bas'));
      document.querySelector('.settings h2').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => !document.getElementById('program-clear').hidden);
    assert.match(await page.$eval('#program-name', (e) => e.textContent), /^main\.bas: its characters/);
    assert.equal(await page.$eval('#check-result', (b) => Number(b.dataset.checks || 0)), checks);
    // Reloaded, the glyph line comes back with its file.
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    assert.equal(await page.$eval('#glyphs', (e) => e.value), '128-129=/home/ann/fonts/display-icons.bdf:U+E000-U+E001');
    assert.equal(await page.$eval('#glyph-font-names', (e) => e.textContent), 'display-icons.bdf');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('the smaller things a person reads', () => {
  test('the check counts every problem; a failed Convert leaves no glyph on the grid; the budget grouped as the size', limit, async () => {
    const page = await openPage();
    // 150 lines the reader refuses after a sound table.
    const golden = readFileSync(path.join(root, 'tests/cli/golden/code-columns-proportional.inc')).toString('latin1');
    const bad = golden + Array.from({ length: 150 }, (_, i) => `Print ${i}\r\n`).join('');
    await dropInclude(page, 'many.inc', Buffer.from(bad, 'latin1'));
    const head = await page.$eval('#check-result p', (e) => e.textContent);
    const items = await page.$$eval('#check-result li', (list) => list.map((li) => li.textContent));
    const more = Number((items[items.length - 1].match(/^\.\.\. and (\d+) more/) || [0, 0])[1]);
    const shown = items.filter((t) => !/^\.\.\. and/.test(t) && !/warning:/.test(t)).length;
    assert.ok(more > 0, items[items.length - 1]);
    assert.equal(head, `many.inc: ${(shown + more).toLocaleString('en')} problems`);

    await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'fixture.bdf'));
    await setSettings(page, { size: 9 });
    await typeInto(page, '#budget', '2000');
    assert.equal(await convert(page), 'converted');
    assert.match(await page.$eval('#output-info', (e) => e.textContent), /\d+ of 2,000 bytes in flash/);
    await typeInto(page, '#dpi', '20');
    assert.equal(await convert(page), 'failed');
    const blank = await page.$eval('#grid', (c) => {
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let i = 3; i < data.length; i += 4) if (data[i] !== 0) return false;
      return true;
    });
    assert.ok(blank, 'the grid still shows a glyph of the failed run');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('a table the boxes no longer stand for', () => {
  test('is not copied or downloaded until Convert makes it again', limit, async () => {
    const page = await openPage();
    await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'fixture.bdf'));
    await setSettings(page, { size: 9 });
    assert.equal(await convert(page), 'converted');
    const state = () => page.evaluate(() => [document.getElementById('download').disabled,
      document.getElementById('copy').disabled, /made with other settings/.test(document.getElementById('output-info').textContent)]);
    assert.deepEqual(await state(), [false, false, false]);
    await page.click('label[for="cdata"]');
    assert.deepEqual(await state(), [true, true, true]);
    // Back as they were: the table is theirs again.
    await page.click('label[for="table-code"]');
    assert.deepEqual(await state(), [false, false, false]);
    await typeInto(page, '#range', '65');
    assert.deepEqual(await state(), [true, true, true]);
    assert.equal(await convert(page), 'converted');
    assert.deepEqual(await state(), [false, false, false]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
