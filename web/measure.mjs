// Figures for the README, taken in headless Chromium: load time, conversion
// times through converter.js in the page, and screenshots of the page at work
// (build-web/screenshots/). Not a test: it asserts nothing and prints numbers.
//
//   node web/measure.mjs      (after web/build.sh; npm ci in web/)
import { mkdirSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { launchChromium, root, serveSite, site, tempDir, testFonts } from './tests/lib/common.mjs';

const shots = path.join(root, 'build-web/screenshots');
mkdirSync(shots, { recursive: true });
const dejavu = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

for (const file of readdirSync(site).sort()) {
  const bytes = readFileSync(path.join(site, file));
  console.log(`${file.padEnd(20)} ${String(bytes.length).padStart(8)} bytes ${String(gzipSync(bytes, { level: 9 }).length).padStart(8)} gzipped`);
}

const server = await serveSite();
const browser = await launchChromium(puppeteer, tempDir('fc-web-measure-'));
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });

  // Load: navigation to the converter ready. Fresh loads with the browser's
  // cache off and the service worker bypassed, then reloads as a returning
  // visitor gets them, from the service worker's cache.
  const client = await page.createCDPSession();
  await client.send('Network.enable');
  await client.send('Network.setCacheDisabled', { cacheDisabled: true });
  await client.send('Network.setBypassServiceWorker', { bypass: true });
  const loads = [];
  for (let i = 0; i < 5; i++) {
    await page.goto(`${server.url}?load=${i}`);
    await page.waitForSelector('body[data-ready]');
    loads.push(Number(await page.$eval('body', (b) => b.dataset.ready)));
  }
  console.log(`page ready after navigation, from the server: median ${median(loads)} ms (${loads.join(', ')})`);
  await client.send('Network.setBypassServiceWorker', { bypass: false });
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
  const kept = [];
  for (let i = 0; i < 5; i++) {
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    kept.push(Number(await page.$eval('body', (b) => b.dataset.ready)));
  }
  console.log(`page ready after navigation, from the service worker's cache: median ${median(kept)} ms (${kept.join(', ')})`);
  await page.screenshot({ path: path.join(shots, '1-start.png') });

  // Conversions through the module in the page: a fresh instance, so the
  // first conversion also pays for the code compiled on first use.
  const font = readFileSync(dejavu).toString('base64');
  const fixture = readFileSync(path.join(testFonts, 'fixture.bdf')).toString('base64');
  const times = await page.evaluate(async (fontBase64, fixtureBase64) => {
    const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const t0 = performance.now();
    const { createConverter } = await import('./converter.js');
    const fc = await createConverter();
    const created = performance.now() - t0;
    const time = (f) => { const t = performance.now(); f(); return performance.now() - t; };
    const dejavu = bytes(fontBase64);
    const big = { size: 18, range: '32 - 255', fileName: 'DejaVuSans.ttf' };
    const first = time(() => fc.convert(dejavu, big));
    const again = [];
    for (let i = 0; i < 9; i++) again.push(time(() => fc.convert(dejavu, big)));
    const sizes = [];
    for (const size of [8, 10, 12, 14, 16, 20, 24, 28]) sizes.push(time(() => fc.convert(dejavu, { size, fileName: 'DejaVuSans.ttf' })));
    const fx = bytes(fixtureBase64);
    const bdf = [];
    for (let i = 0; i < 5; i++) bdf.push(time(() => fc.convert(fx, { size: 9, fileName: 'fixture.bdf' })));
    const table = fc.convert(dejavu, big).bytes;
    const check = [];
    for (let i = 0; i < 5; i++) check.push(time(() => fc.check(table)));
    return { created, first, again, sizes, bdf, check };
  }, font, fixture);
  const ms = (x) => `${x.toFixed(1)} ms`;
  console.log(`createConverter() in the page: ${ms(times.created)}`);
  console.log(`DejaVu Sans 18 pt, codes 32-255 (224 glyphs, 24 px em): first ${ms(times.first)}, then median ${ms(median(times.again))}`);
  console.log(`DejaVu Sans 32-126 at 8..28 pt, new sizes of a loaded face: ${times.sizes.map(ms).join(', ')}`);
  console.log(`fixture.bdf: median ${ms(median(times.bdf))}; check() of the 224-glyph table: median ${ms(median(times.check))}`);

  // The page as a person uses it: type a range, choose a file, Convert,
  // watch, check.
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready]');
  await page.click('#range', { clickCount: 3 });
  await page.type('#range', '32-126, 160 - 255');
  await page.click('#size', { clickCount: 3 });
  await page.type('#size', '8,10');
  await page.screenshot({ path: path.join(shots, '2-typing.png') });
  await page.click('#range', { clickCount: 3 });
  await page.type('#range', '32 - 255');
  await (await page.$('#font-file')).uploadFile(dejavu);
  await page.click('#size', { clickCount: 3 });
  await page.type('#size', '18');
  await page.select('#style', 'Bold');
  const started = Date.now();
  await page.click('#convert');
  await new Promise((r) => setTimeout(r, 450));
  await page.screenshot({ path: path.join(shots, '3-converting.png') });
  await page.waitForFunction(() => document.body.dataset.runs === '1');
  console.log(`page Convert (paced so the grid can be watched): ${await page.$eval('#status', (e) => e.textContent)} (${Date.now() - started} ms to the end of the run)`);
  await page.screenshot({ path: path.join(shots, '4-converted.png'), fullPage: true });

  const damaged = readFileSync(path.join(root, 'tests/cli/golden/code-columns-proportional.inc'), 'latin1').replace('$0C', '$0G');
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([Uint8Array.from(text, (c) => c.charCodeAt(0))], 'damaged.inc'));
    document.getElementById('check-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, damaged);
  await page.waitForSelector('#check-result[data-checks]');
  const check = await page.$('.checker');
  await check.screenshot({ path: path.join(shots, '5-check.png') });

  // An installed font: the permission granted as a person would grant it at the prompt.
  const browserSession = await browser.target().createCDPSession();
  await browserSession.send('Browser.grantPermissions', { origin: new URL(server.url).origin, permissions: ['localFonts'] });
  await page.click('#installed-fonts-button');
  await page.waitForFunction(() => !document.getElementById('installed-font').disabled);
  await page.select('#installed-font', 'Liberation Serif');
  await page.select('#style', 'Italic');
  await page.click('#convert');
  await page.waitForFunction(() => document.body.dataset.runs === '2');
  await page.screenshot({ path: path.join(shots, '6-installed.png') });

  // Offline: the server out of reach, the page reloaded from the service worker.
  await client.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  await (await page.$('#font-file')).uploadFile(path.join(testFonts, 'fixture.bdf'));
  await page.click('#size', { clickCount: 3 });
  await page.type('#size', '9');
  await page.click('#range', { clickCount: 3 });
  await page.type('#range', '32 - 126');
  await page.click('#convert');
  await page.waitForFunction(() => document.body.dataset.runs === '1');
  await page.screenshot({ path: path.join(shots, '7-offline.png') });
  console.log(`offline reload: ${await page.$eval('#status', (e) => e.textContent)}`);
  const names = ['1-start', '2-typing', '3-converting', '4-converted', '5-check', '6-installed', '7-offline'];
  console.log(`screenshots in ${shots}: ${names.map((n) => `${n}.png (${statSync(path.join(shots, `${n}.png`)).size} bytes)`).join(', ')}`);
} finally {
  await browser.close();
  await server.close();
}
