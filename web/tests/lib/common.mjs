// What the web page's tests share: where things are, the native command
// line, a static file server for the site, and Chromium started through
// puppeteer-core.
import { execFileSync, spawnSync } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const site = process.env.FC_WEB_SITE || path.join(root, 'build-web/site');
export const cli = process.env.FC_CLI || path.join(root, 'build/cli/font-converter-cli');
export const testFonts = path.join(root, 'tests/fonts');

export function requireBuilt() {
  for (const file of [path.join(site, 'converter.js'), path.join(site, 'converter-wasm.wasm'), cli]) {
    if (!existsSync(file)) throw new Error(`${file} is missing: run web/build.sh and build the command line first`);
  }
}

// The command line's answer: its exit status, standard output as bytes,
// standard error as text.
export function runCli(args, options = {}) {
  const r = spawnSync(cli, args, { cwd: options.cwd, maxBuffer: 64 << 20 });
  if (r.error) throw r.error;
  return { status: r.status, out: r.stdout, err: r.stderr.toString('utf8') };
}

// The command line's arguments for the options convert() takes.
export function cliArgs(fontFile, options) {
  const args = ['--font-file', fontFile];
  const text = {
    size: '--size', style: '--style', range: '--range', codePage: '--codepage', dpi: '--dpi', budget: '--budget',
    face: '--face',
  };
  for (const [key, flag] of Object.entries(text)) {
    if (options[key] !== undefined) args.push(flag, String(options[key]));
  }
  if (options.cdata) args.push('--cdata');
  if (options.fixedWidth) args.push('--fixed-width');
  if (options.scanX) args.push('--scan-x');
  if (options.tabularDigits) args.push('--tabular-digits');
  if (options.invert) args.push('--invert');
  for (const glyph of options.glyphs || []) args.push('--glyph', glyph);
  return args;
}

// Folders made for one run of the tests, removed when the process ends
// (FC_WEB_KEEP_TEMP=1 keeps them for a look after a failure).
const made = [];
process.on('exit', () => {
  if (process.env.FC_WEB_KEEP_TEMP === '1') return;
  for (const dir of made) rmSync(dir, { recursive: true, force: true });
});

export function tempDir(prefix) {
  const dir = mkdtempSync(path.join(tmpdir(), prefix));
  made.push(dir);
  return dir;
}

// The installed font files, as fontconfig lists them.
export function installedFontFiles() {
  return execFileSync('fc-list', ['--format', '%{file}\n'], { encoding: 'utf8' })
    .split('\n').filter((f) => f && existsSync(f) && statSync(f).isFile());
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// A plain static server for the site, as any web server would serve it;
// resolves to { url, close, requests }, requests being the path of every
// request it was sent, in order.
export function serveSite(dir = site) {
  const requests = [];
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    requests.push(url.pathname);
    const name = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://localhost:${server.address().port}/`,
        requests,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// The fixes of a project on tests/fonts/project.bdf as a .fcproj holds
// them: "A" as the font draws it and as fixed (a stroke, the right foot
// turned out); "È" (code 200), which code page 1250 gives to another
// letter, with a longer bar.
export const projectFixes = [
  '[fix 65]', 'baseline = 7',
  '.###.. .###..', '#...#. #...#.', '#...#. #.#.#.', '#####. #####.', '#...#. #...#.', '#...#. #...#.', '#...#. #...##',
  '', '[fix 200]', 'baseline = 9',
  '.#... .#...', '..#.. ..#..', '####. ####.', '#.... #....', '###.. ####.', '#.... #....', '#.... #....', '#.... #....',
  '####. ####.',
].join('\n');

export const chromiumPath = process.env.FC_CHROMIUM || '/usr/bin/chromium';

// Debian's chromium, headless, with a fresh profile and no network of its own.
export async function launchChromium(puppeteer, profileDir) {
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    // A loaded machine (builds beside the tests) starts the browser and
    // answers its protocol slowly: minutes, not puppeteer's 30 s.
    timeout: 180000,
    protocolTimeout: 600000,
    userDataDir: profileDir,
    args: [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-dev-shm-usage',
      // Chromium will not start as root with its sandbox (CI runs as root);
      // anyone else keeps it.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    ],
  });
}

// A TrueType collection of single-face font files, made at test time as the
// native tests make it: a 'ttcf' header, then each font
// with its table offsets moved by where it now starts.
export function writeCollection(file, fonts) {
  const header = Buffer.alloc(12 + 4 * fonts.length);
  header.write('ttcf', 0, 'latin1');
  header.writeUInt32BE(0x00010000, 4);
  header.writeUInt32BE(fonts.length, 8);
  const parts = [];
  let at = header.length;
  fonts.forEach((name, i) => {
    const font = Buffer.from(readFileSync(name));
    const pad = (4 - (at % 4)) % 4;
    parts.push(Buffer.alloc(pad));
    at += pad;
    header.writeUInt32BE(at, 12 + 4 * i);
    for (let t = 0; t < font.readUInt16BE(4); t += 1) font.writeUInt32BE(font.readUInt32BE(12 + 16 * t + 8) + at, 12 + 16 * t + 8);
    parts.push(font);
    at += font.length;
  });
  writeFileSync(file, Buffer.concat([header, ...parts]));
}
