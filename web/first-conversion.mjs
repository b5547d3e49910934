// The first conversion against the next, as a person meets them (figures,
// not a test): a fresh page, a font chosen, a moment to look at the page,
// then Convert clicked twice, and a third time after the size is changed;
// click to finished (the table, its check and pictures shown and drawn)
// against the status's "in N ms".
//
//   node web/first-conversion.mjs [PAGES] [--throttle N] [--site DIR]
//
// --throttle N slows the page's main thread N times (the DevTools protocol's
// CPU throttling), as a slower or busy machine would run it. --site serves
// another build of the page (to compare before and after a change). Run
// after web/build.sh and npm ci in web/.
import puppeteer from 'puppeteer-core';

import { launchChromium, serveSite, site, tempDir } from './tests/lib/common.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const [, value] = args.splice(at, 2);
  return value;
};
const throttle = Number(option('--throttle', 1));
const served = option('--site', site);
const pages = Number(args[0] || 5);

const dejavu = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await serveSite(served);
const browser = await launchChromium(puppeteer, tempDir('fc-web-first-'));
const type = async (page, id, text) => {
  await page.click(id, { clickCount: 3 });
  await page.type(id, text);
};
try {
  const runs = [];
  for (let i = 0; i < pages; i++) {
    // A new browser context each time: nothing compiled or cached from the last page.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    if (throttle > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.goto(`${server.url}?first=${i}`);
    await page.waitForSelector('body[data-ready]');
    await (await page.$('#font-file')).uploadFile(dejavu);
    await type(page, '#range', '32 - 255');
    await type(page, '#size', '18');
    await new Promise((r) => setTimeout(r, 1500));
    const run = [];
    for (let n = 1; n <= 3; n++) {
      if (n === 3) {
        // Other settings: a new text to lay out and pictures of another size.
        await type(page, '#size', '17');
        await new Promise((r) => setTimeout(r, 1000));
      }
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
  console.log(`${served}${throttle > 1 ? `, main thread slowed ${throttle} times` : ''}:`);
  for (const [k, name] of [[0, 'first Convert'], [1, 'the same again'], [2, 'at another size']]) {
    console.log(`${name}, click to finished: median ${median(column(k, 'waited'))} ms (${column(k, 'waited').join(', ')});`
      + ` the status said ${column(k, 'shown').join(', ')} ms`);
  }
} finally {
  await browser.close();
  await server.close();
}
