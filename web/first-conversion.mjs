// The first conversion against the next, as a person meets them (figures,
// not a test): a fresh page, a font chosen, a moment to look at the page,
// then Convert clicked twice; click to finished (the table, its check and
// pictures shown) against the status's "in N ms".
//
//   node web/first-conversion.mjs [PAGES]    (after web/build.sh; npm ci in web/)
import puppeteer from 'puppeteer-core';

import { launchChromium, serveSite, tempDir } from './tests/lib/common.mjs';

const dejavu = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pages = Number(process.argv[2] || 5);

const server = await serveSite();
const browser = await launchChromium(puppeteer, tempDir('fc-web-first-'));
try {
  const runs = [];
  for (let i = 0; i < pages; i++) {
    // A new browser context each time: nothing compiled or cached from the last page.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.goto(`${server.url}?first=${i}`);
    await page.waitForSelector('body[data-ready]');
    await (await page.$('#font-file')).uploadFile(dejavu);
    await page.click('#range', { clickCount: 3 });
    await page.type('#range', '32 - 255');
    await page.click('#size', { clickCount: 3 });
    await page.type('#size', '18');
    await new Promise((r) => setTimeout(r, 1500));
    const run = [];
    for (let n = 1; n <= 2; n++) {
      const clicked = Date.now();
      await page.click('#convert');
      await page.waitForFunction((k) => document.body.dataset.runs === String(k), { timeout: 120000 }, n);
      const waited = Date.now() - clicked;
      const status = await page.$eval('#status', (e) => e.textContent);
      run.push({ waited, shown: Number((status.match(/in (\d+) ms/) || [0, NaN])[1]) });
    }
    runs.push(run);
    await context.close();
  }
  const column = (k, f) => runs.map((r) => r[k][f]);
  for (const [k, name] of [[0, 'first'], [1, 'second']]) {
    console.log(`${name} Convert, click to finished: median ${median(column(k, 'waited'))} ms (${column(k, 'waited').join(', ')});`
      + ` the status said ${column(k, 'shown').join(', ')} ms`);
  }
} finally {
  await browser.close();
  await server.close();
}
