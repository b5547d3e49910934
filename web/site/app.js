// The page: settings, a font (file or installed), the conversion watched glyph
// by glyph on an enlarged grid, the include text with Copy and Download, its
// preview, and reading an include file back. All converting is done by
// converter.js, the module scripts use too.
import { createConverter } from './converter.js';

const $ = (id) => document.getElementById(id);

const CODE_PAGE_NAMES = {
  874: 'Thai', 1250: 'Central European', 1251: 'Cyrillic', 1252: 'Western', 1253: 'Greek',
  1254: 'Turkish', 1255: 'Hebrew', 1256: 'Arabic', 1257: 'Baltic', 1258: 'Vietnamese',
};
const STORAGE_KEY = 'font-converter.settings';
// The grid's glyph is drawn in about this many frames, whatever its glyph
// count: long enough to watch, short enough not to wait for.
const PROGRESS_FRAMES = 60;
const FRAME_MS = 16;

let converter = null;
let font = null;         // { fileName, label, bytes() }
let program = null;      // { name, bytes }: the program whose characters the table holds
const glyphFonts = {};   // file name -> bytes, for the glyph settings that name them
let result = null;       // { bytes, tableName, codePage, text }
let edited = false;      // the text box no longer holds result.bytes
let busy = false;
let localFamilies = null; // family -> [FontData]

// ---- status lines ----

function setStatus(text, kind = '') {
  const status = $('status');
  status.textContent = text;
  status.className = 'status' + (kind ? ' ' + kind : '');
}

function setList(element, items, render) {
  element.replaceChildren(...items.map(render));
  element.hidden = items.length === 0;
}

function warningItem(text) {
  const li = document.createElement('li');
  li.textContent = text;
  return li;
}

function errorItem(text) {
  const li = document.createElement('li');
  li.className = 'error';
  li.textContent = text;
  return li;
}

function problemItem(problem) {
  const li = document.createElement('li');
  li.className = problem.kind;
  const line = document.createElement('span');
  line.className = 'line';
  line.textContent = `line ${problem.line}`;
  li.append(line, (problem.kind === 'warning' ? 'warning: ' : '') + problem.message);
  return li;
}

// ---- settings ----

function fillChoices() {
  const d = converter.defaults;
  $('style').replaceChildren(...d.styles.map((s) => new Option(s, s)));
  $('codepage').replaceChildren(...d.codePages.map((cp) =>
    new Option(`${cp} ${CODE_PAGE_NAMES[cp] || ''}`.trim(), String(cp))));
  $('version').textContent = `version ${converter.version}`;
}

// The settings parser's word on the boxes as they stand, as the desktop
// program shows it: each refused setting's message (its box marked), and the
// range dialog's warnings while the range is typed.
const SETTING_BOXES = {
  size: 'size', style: 'style', range: 'range', codePage: 'codepage', dpi: 'dpi', glyphs: 'glyphs', budget: 'budget',
};

function showSettingMessages() {
  const typed = readSettings();
  if (program) {
    typed.program = program.bytes;
    typed.programName = program.name;
    if (!typed.range.trim()) delete typed.range;
  }
  const said = converter.settings(typed);
  for (const [field, id] of Object.entries(SETTING_BOXES)) {
    const refused = said.errors.some((e) => e.field === field);
    if (refused) $(id).setAttribute('aria-invalid', 'true');
    else $(id).removeAttribute('aria-invalid');
  }
  setList($('setting-errors'), said.errors.map((e) => e.message), errorItem);
  setList($('range-warnings'), said.warnings.map((w) => w.message), warningItem);
}

function readSettings() {
  return {
    size: $('size').value,
    style: $('style').value,
    range: $('range').value,
    codePage: $('codepage').value,
    dpi: $('dpi').value,
    cdata: $('cdata').checked,
    fixedWidth: $('fixed-width').checked,
    scanX: $('scan-x').checked,
    tabularDigits: $('tabular-digits').checked,
    budget: $('budget').value,
    glyphs: $('glyphs').value.split('\n').map((l) => l.trim()).filter(Boolean),
  };
}

// The settings with what the files chosen on the page hold.
function conversionSettings() {
  const s = readSettings();
  s.glyphFonts = glyphFonts;
  if (program) {
    s.program = program.bytes;
    s.programName = program.name;
    // The range adds its codes to the program's; blank, the program's alone.
    if (!s.range.trim()) delete s.range;
  }
  return s;
}

function applySettings(s) {
  $('size').value = s.size;
  $('style').value = s.style;
  if ($('style').selectedIndex < 0) $('style').value = converter.defaults.style;
  $('range').value = s.range;
  $('codepage').value = String(s.codePage);
  if ($('codepage').selectedIndex < 0) $('codepage').value = String(converter.defaults.codePage);
  $('dpi').value = s.dpi;
  $(s.cdata ? 'cdata' : 'table-code').checked = true;
  $(s.scanX ? 'scan-x' : 'scan-columns').checked = true;
  $('fixed-width').checked = !!s.fixedWidth;
  $('tabular-digits').checked = !!s.tabularDigits;
  $('budget').value = s.budget || '';
  $('glyphs').value = (s.glyphs || []).join('\n');
  $('sample-text').value = s.sampleText;
  $('display-zoom').value = String(s.zoom);
  if ($('display-zoom').selectedIndex < 0) $('display-zoom').value = '2';
}

function storedSettings() {
  const d = converter.defaults;
  const base = {
    size: d.size, style: d.style, range: d.range, codePage: String(d.codePage), dpi: String(d.dpi),
    cdata: d.cdata, fixedWidth: d.fixedWidth, scanX: d.scanX, sampleText: d.sampleText, zoom: 2,
    installedFamily: '', tabularDigits: false, budget: '', glyphs: [],
  };
  try {
    const saved = JSON.parse(localStorage.getItem(STORAGE_KEY) || '{}');
    for (const key of Object.keys(base)) {
      if (saved[key] !== undefined && typeof saved[key] === typeof base[key] &&
        Array.isArray(saved[key]) === Array.isArray(base[key])) base[key] = saved[key];
    }
  } catch {
    // a damaged entry: start from the defaults
  }
  return base;
}

function saveSettings() {
  const s = {
    ...readSettings(),
    sampleText: $('sample-text').value,
    zoom: Number($('display-zoom').value),
    installedFamily: $('installed-font').value || storedSettings().installedFamily,
  };
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(s));
  } catch {
    // storage may be off (private windows): the settings last for this visit
  }
}

// ---- fonts ----

// The size list: a bitmap font's own pixel sizes, else points and pixels.
const defaultSizes = [...document.querySelectorAll('#size-list option')].map((o) => o.value);
function showSizes(pixels) {
  const list = pixels && pixels.length ? pixels.map((px) => `${px}px`) : defaultSizes;
  $('size-list').replaceChildren(...list.map((value) => Object.assign(document.createElement('option'), { value })));
  // A bitmap font converts at its own sizes: the first one stands in the box
  // unless one of them is there already.
  if (pixels && pixels.length && !list.includes($('size').value.replace(/\s+/g, '').toLowerCase())) {
    $('size').value = list[list.length - 1];
    showSettingMessages();
  }
}

async function listSizesOf(file) {
  try {
    const sizes = converter.fontSizes(new Uint8Array(await file.arrayBuffer()), file.name);
    showSizes(sizes.scalable ? [] : sizes.pixels);
  } catch {
    showSizes([]);  // not a font: the conversion says so
  }
}

function chooseFile(file) {
  font = {
    fileName: file.name,
    label: file.name,
    bytes: async () => new Uint8Array(await file.arrayBuffer()),
  };
  listSizesOf(file);
  $('installed-font').value = '';
  $('installed-face').replaceChildren();
  $('installed-face').disabled = true;
  showFont();
}

function showFont() {
  $('font-name').textContent = font ? font.label : 'none chosen yet';
  $('convert').disabled = !font || busy || !converter;
}

function styleWords(style) {
  const s = style.toLowerCase();
  return { bold: /bold|black|heavy/.test(s) && !/semi|demi/.test(s), italic: /italic|oblique/.test(s) };
}

// The face of the family that the style asks for, as a font match would
// choose it: the same name first, then the same weight and slant, the
// plainest name winning; none of them means the regular face, drawn with
// the style simulated.
function faceForStyle(faces, style) {
  const want = styleWords(style);
  const exact = faces.find((f) => f.style.toLowerCase() === style.toLowerCase());
  if (exact) return exact;
  const plain = (f) => f.style.replace(/bold|italic|oblique|regular/gi, '').trim().length;
  const ranked = [...faces].sort((a, b) => plain(a) - plain(b));
  const same = ranked.find((f) => {
    const w = styleWords(f.style);
    return w.bold === want.bold && w.italic === want.italic;
  });
  if (same) return same;
  return ranked.find((f) => !styleWords(f.style).bold && !styleWords(f.style).italic) || ranked[0];
}

async function loadInstalledFonts() {
  setStatus('Asking for the installed fonts\u2026');
  let fonts;
  try {
    fonts = await window.queryLocalFonts();
  } catch (e) {
    setStatus(`The installed fonts are not available: ${e.message}`, 'error');
    return;
  }
  if (fonts.length === 0) {
    setStatus('The browser listed no installed fonts (permission refused?).', 'error');
    return;
  }
  localFamilies = new Map();
  for (const f of fonts) {
    if (!localFamilies.has(f.family)) localFamilies.set(f.family, []);
    localFamilies.get(f.family).push(f);
  }
  const families = [...localFamilies.keys()].sort((a, b) => a.localeCompare(b));
  const select = $('installed-font');
  select.replaceChildren(new Option('(choose a family)', ''), ...families.map((f) => new Option(f, f)));
  select.disabled = false;
  const remembered = storedSettings().installedFamily;
  if (remembered && localFamilies.has(remembered)) {
    select.value = remembered;
    chooseFamily();
  }
  setStatus(`${families.length} installed families.`);
}

function chooseFamily() {
  const family = $('installed-font').value;
  const faceSelect = $('installed-face');
  if (!family || !localFamilies) {
    faceSelect.replaceChildren();
    faceSelect.disabled = true;
    return;
  }
  const faces = localFamilies.get(family);
  faceSelect.replaceChildren(...faces.map((f) => new Option(f.style, f.postscriptName)));
  faceSelect.disabled = false;
  faceSelect.value = faceForStyle(faces, $('style').value).postscriptName;
  chooseFace();
  saveSettings();
}

function chooseFace() {
  const family = $('installed-font').value;
  const face = localFamilies.get(family).find((f) => f.postscriptName === $('installed-face').value);
  if (!face) return;
  font = {
    // The face's own file: its bytes are what --font-file would read.
    fileName: `${face.postscriptName}.ttf`,
    label: `${face.fullName} (installed)`,
    bytes: async () => new Uint8Array(await (await face.blob()).arrayBuffer()),
  };
  showFont();
}

// ---- converting ----

const GRID_COLORS = ['#ffffff', '#000000', getComputedStyle(document.documentElement).getPropertyValue('--unscanned').trim() || '#d4d0c8'];

function drawGrid(grid) {
  const canvas = $('grid');
  const { cols, rows, marks } = grid;
  // Cells as large as fit a 300 x 300 box, between 3 and 16 pixels.
  const cell = Math.max(3, Math.min(16, Math.floor(300 / Math.max(cols, rows, 1))));
  const width = cols * cell + 1, height = rows * cell + 1;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const g = canvas.getContext('2d');
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      g.fillStyle = GRID_COLORS[marks[r * cols + c]] || GRID_COLORS[0];
      g.fillRect(c * cell, r * cell, cell, cell);
    }
  }
  g.strokeStyle = '#c8c8c8';
  g.lineWidth = 1;
  g.beginPath();
  for (let c = 0; c <= cols; c++) { g.moveTo(c * cell + 0.5, 0); g.lineTo(c * cell + 0.5, height); }
  for (let r = 0; r <= rows; r++) { g.moveTo(0, r * cell + 0.5); g.lineTo(width, r * cell + 0.5); }
  g.stroke();
}

const pause = () => new Promise((resolve) => setTimeout(resolve, FRAME_MS));

function setBusy(on) {
  busy = on;
  for (const id of ['convert', 'font-file', 'installed-fonts-button', 'installed-font', 'installed-face',
    'size', 'style', 'range', 'codepage', 'dpi', 'table-code', 'cdata', 'scan-columns', 'scan-x', 'fixed-width',
    'tabular-digits', 'budget', 'glyphs', 'glyph-fonts', 'program-file']) {
    const el = $(id);
    if (id === 'installed-font' || id === 'installed-face') el.disabled = on || !localFamilies || el.options.length === 0;
    else el.disabled = on;
  }
  if (!on) showFont();
}

async function convert() {
  if (!font || busy) return;
  saveSettings();
  const settings = readSettings();
  setBusy(true);
  setStatus('Working\u2026');
  setList($('warnings'), [], warningItem);
  const run = converter.conversion();
  const started = performance.now();
  try {
    const bytes = await font.bytes();
    let state = run.begin(bytes, { ...conversionSettings(), fileName: font.fileName });
    const perStep = Math.max(1, Math.ceil(state.count / PROGRESS_FRAMES));
    $('progress-bar').value = 0;
    while (!state.done) {
      state = run.step(perStep);
      drawGrid(run.grid());
      $('progress-bar').value = state.count ? state.index / state.count : 1;
      $('progress').textContent = state.status;
      if (!state.done) await pause();
    }
    const converted = run.result();
    const ms = Math.round(performance.now() - started);
    showResult(converted, Number(settings.codePage), settings.budget);
    $('progress').textContent = `${state.count} characters converted.`;
    setStatus(`Converted ${converted.tableName} in ${ms} ms.`, 'ok');
    setList($('warnings'), converted.warnings, warningItem);
    document.body.dataset.outcome = 'converted';
  } catch (e) {
    setStatus(e.message, 'error');
    // What the command line prints before its error.
    setList($('warnings'), e.warnings || [], warningItem);
    $('progress').textContent = 'Nothing converted.';
    document.body.dataset.outcome = 'failed';
  } finally {
    run.dispose();
    setBusy(false);
    // For scripts that drive the page: one more run has ended.
    document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
  }
}

function showResult(converted, codePage, budget) {
  result = {
    bytes: converted.bytes, tableName: converted.tableName, codePage, flashBytes: converted.flashBytes,
    budget: budget && budget.trim() ? budget.trim() : '',
  };
  edited = false;
  $('output').value = converter.decodeText(converted.bytes, codePage);
  $('copy').disabled = false;
  $('download').disabled = false;
  showOutputInfo();
  drawPictures(converted.bytes, $('output-problems'));
}

// The bytes the text box stands for: the converted ones until it is edited,
// then its text in the code page with CR LF line ends.
function outputBytes() {
  if (!result) return new Uint8Array();
  if (!edited) return result.bytes;
  return converter.encodeText($('output').value.replace(/\r?\n/g, '\r\n'), result.codePage);
}

function showOutputInfo() {
  if (!result) return;
  const size = outputBytes().length;
  // The table's size in flash, against the budget when one is set.
  const flash = result.flashBytes === undefined ? ''
    : ` \u00b7 ${result.flashBytes.toLocaleString('en')}${result.budget ? ` of ${result.budget}` : ''} bytes in flash`;
  $('output-info').textContent = `${fileName()} \u00b7 ${size.toLocaleString('en')} bytes \u00b7 Windows-${result.codePage}, CR LF` +
    flash + (edited ? ' \u00b7 edited' : '');
}

function fileName() {
  // A table name is a file name here; only what no file system takes is replaced.
  return `${result.tableName.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_')}.inc`;
}

function download() {
  if (!result) return;
  const blob = new Blob([outputBytes()], { type: 'application/octet-stream' });
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = fileName();
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

async function copy() {
  try {
    await navigator.clipboard.writeText($('output').value.replace(/\r?\n/g, '\r\n'));
    setStatus('The include text is on the clipboard.', 'ok');
  } catch (e) {
    // Without clipboard access, leave the text selected for Ctrl+C.
    $('output').select();
    setStatus(`Copy failed (${e.message}); the text is selected: press Ctrl+C.`, 'error');
  }
}

// ---- pictures ----

function putPicture(canvas, picture) {
  if (!picture) {
    canvas.width = 0;
    canvas.height = 0;
    return;
  }
  canvas.width = picture.width;
  canvas.height = picture.height;
  const image = new ImageData(new Uint8ClampedArray(picture.data.buffer, picture.data.byteOffset, picture.data.byteLength),
    picture.width, picture.height);
  canvas.getContext('2d').putImageData(image, 0, 0);
}

let previewBytes = null;

function drawPictures(bytes, problemList) {
  previewBytes = bytes;
  const checked = converter.check(bytes, { codePage: currentCodePage() });
  setList(problemList, checked.problems, problemItem);
  const sheet = converter.preview(bytes);
  putPicture($('preview-sheet'), sheet);
  $('preview-empty').hidden = !!sheet;
  $('save-picture').disabled = !sheet;
  drawDisplay();
}

function drawDisplay() {
  if (!previewBytes) return;
  const zoom = Number($('display-zoom').value) || 2;
  putPicture($('display'), converter.displayText(previewBytes, $('sample-text').value, {
    codePage: currentCodePage(), magnification: zoom, frameWidth: 128, frameHeight: 64,
  }));
}

function currentCodePage() {
  return result ? result.codePage : Number($('codepage').value);
}

function savePicture() {
  $('preview-sheet').toBlob((blob) => {
    if (!blob) return;
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = result ? fileName().replace(/\.inc$/, '.png') : 'preview.png';
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }, 'image/png');
}

// ---- checking an include file ----

async function checkFile(file) {
  // Never more than one byte past the reader's limit: a larger file is
  // refused unread, as --check refuses it.
  const bytes = new Uint8Array(await file.slice(0, converter.defaults.maxIncludeFileBytes + 1).arrayBuffer());
  const box = $('check-result');
  const head = document.createElement('p');
  const name = document.createElement('span');
  name.className = 'file';
  name.textContent = `${file.name}:`;
  head.append(name, ' ');
  let checked;
  try {
    checked = converter.check(bytes, { codePage: Number($('codepage').value), fileName: file.name });
  } catch (e) {
    const list = document.createElement('ul');
    list.className = 'problems';
    setList(list, [e.message], errorItem);
    head.append('not read');
    box.replaceChildren(head, list);
    box.dataset.ok = 'false';
    box.dataset.checks = String(Number(box.dataset.checks || 0) + 1);
    putPicture($('check-preview'), null);
    $('check-picture').hidden = true;
    return;
  }
  if (checked.ok) {
    const summary = document.createElement('span');
    summary.className = 'summary';
    summary.textContent = checked.summary;
    head.append(summary);
  } else {
    const errors = checked.problems.filter((p) => p.kind === 'error').length;
    head.append(`${errors} ${errors === 1 ? 'problem' : 'problems'}`);
  }
  const list = document.createElement('ul');
  list.className = 'problems';
  setList(list, checked.problems, problemItem);
  if (checked.moreProblems > 0) {
    // As --check ends its list.
    const li = document.createElement('li');
    li.className = 'error more';
    li.textContent = `... and ${checked.moreProblems} more problem${checked.moreProblems === 1 ? '' : 's'}`;
    list.append(li);
  }
  box.replaceChildren(head, list);
  box.dataset.ok = String(checked.ok);
  box.dataset.checks = String(Number(box.dataset.checks || 0) + 1);
  const picture = converter.preview(bytes);
  putPicture($('check-preview'), picture);
  $('check-picture').hidden = !picture;
}

// ---- dropping files ----

function isIncludeFile(file) {
  return /\.(inc|bas|txt)$/i.test(file.name);
}

function setupDrops() {
  const zones = [$('font-drop'), $('check-drop')];
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    const zone = zones.find((z) => z.contains(e.target));
    for (const z of zones) z.classList.toggle('dragging', z === zone);
  });
  document.addEventListener('dragleave', (e) => {
    if (e.target === document.documentElement || !e.relatedTarget) for (const z of zones) z.classList.remove('dragging');
  });
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    for (const z of zones) z.classList.remove('dragging');
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (!file || busy) return;
    // The check zone reads include files; elsewhere the file's name decides.
    if ($('check-drop').contains(e.target) || (!$('font-drop').contains(e.target) && isIncludeFile(file))) {
      checkFile(file);
    } else {
      chooseFile(file);
    }
  });
}

// ---- start ----

function wire() {
  $('font-file').addEventListener('change', (e) => {
    if (e.target.files[0]) chooseFile(e.target.files[0]);
  });
  $('check-file').addEventListener('change', (e) => {
    if (e.target.files[0]) checkFile(e.target.files[0]);
    e.target.value = '';
  });
  if ('queryLocalFonts' in window) {
    $('installed-fonts-button').addEventListener('click', loadInstalledFonts);
    $('installed-font').addEventListener('change', chooseFamily);
    $('installed-face').addEventListener('change', chooseFace);
  } else {
    $('installed').hidden = true;
    $('installed-unavailable').hidden = false;
  }
  $('style').addEventListener('change', () => {
    // An installed family follows the style to its face.
    if ($('installed-font').value) chooseFamily();
  });
  for (const id of ['size', 'style', 'range', 'codepage', 'dpi', 'table-code', 'cdata', 'scan-columns', 'scan-x',
    'fixed-width', 'display-zoom', 'tabular-digits', 'budget', 'glyphs']) {
    $(id).addEventListener('change', saveSettings);
  }
  for (const id of ['size', 'range', 'dpi', 'budget', 'glyphs']) $(id).addEventListener('input', showSettingMessages);
  $('program-file').addEventListener('change', async () => {
    const file = $('program-file').files[0];
    if (!file) return;
    program = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
    $('program-name').textContent = `${file.name}: its characters${$('range').value.trim() ? ' and the range' : ''}`;
    $('program-clear').hidden = false;
    $('program-file').value = '';
    showSettingMessages();
  });
  $('program-clear').addEventListener('click', () => {
    program = null;
    $('program-name').textContent = 'none: the range alone';
    $('program-clear').hidden = true;
    showSettingMessages();
  });
  $('glyph-fonts').addEventListener('change', async () => {
    for (const file of $('glyph-fonts').files) glyphFonts[file.name] = new Uint8Array(await file.arrayBuffer());
    $('glyph-font-names').textContent = Object.keys(glyphFonts).join(', ');
    $('glyph-fonts').value = '';
  });
  for (const id of ['style', 'codepage']) $(id).addEventListener('change', showSettingMessages);
  for (const id of ['size', 'range', 'dpi']) {
    $(id).addEventListener('keydown', (e) => {
      if (e.key === 'Enter') convert();
    });
  }
  $('convert').addEventListener('click', convert);
  $('download').addEventListener('click', download);
  $('copy').addEventListener('click', copy);
  $('save-picture').addEventListener('click', savePicture);
  let timer = 0;
  $('output').addEventListener('input', () => {
    if (!result) return;
    edited = true;
    showOutputInfo();
    // The preview follows the text as it is edited, a moment after typing stops.
    clearTimeout(timer);
    timer = setTimeout(() => drawPictures(outputBytes(), $('output-problems')), 300);
  });
  $('sample-text').addEventListener('input', () => {
    drawDisplay();
    saveSettings();
  });
  $('display-zoom').addEventListener('change', drawDisplay);
  setupDrops();
}

async function start() {
  try {
    converter = await createConverter();
  } catch (e) {
    setStatus(`The converter could not be loaded: ${e.message}`, 'error');
    return;
  }
  fillChoices();
  applySettings(storedSettings());
  wire();
  showFont();
  showSettingMessages();
  setStatus('Ready. Choose a font file or an installed font.');
  // For scripts that drive the page: ready, this many ms after navigation began.
  document.body.dataset.ready = String(Math.round(performance.now()));
  keepOffline();
}

// The service worker keeps this build's files, so that a reload works
// without the network. Browsers offer it on https and on localhost only.
async function keepOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  try {
    await navigator.serviceWorker.register('sw.js');
    await navigator.serviceWorker.ready;
    $('offline-note').hidden = false;
  } catch {
    // No offline copy (storage refused, or a private window): the page works online.
  }
}

start();
