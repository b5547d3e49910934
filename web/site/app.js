// The page: settings, a font (file or installed), the conversion watched glyph
// by glyph on an enlarged grid, the include text with Copy and Download, its
// preview, and reading an include file back. All converting is done by
// converter.js, the module scripts use too.
import { createConverter } from './converter.js';
import { editTable, setupGlyphEditor } from './editor.js';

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
let font = null;         // { fileName, label, bytes(), ref }: ref is how a project names it
let project = null;      // the project opened (or saved): { file (a Project), name, choices }
let program = null;      // { name, bytes }: the program whose characters the table holds
const glyphFonts = {};   // file name -> bytes, for the glyph settings that name them
let result = null;       // { bytes, tableName, codePage, text, editedBytes }: editedBytes after glyph edits
let edited = false;      // the text box was typed in: it no longer holds result.bytes
let editsKept = false;   // the edits since the conversion are in the project saved last
let busy = false;
let localFamilies = null; // family -> [FontData]
let refusedStatus = false; // the status shows a refused setting's message

// ---- status lines ----

function setStatus(text, kind = '') {
  refusedStatus = false;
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
// The settings and their controls come from the converter's settings schema
// ({ key, kind, controls, field } each): a text box, a check box, or a
// flag's two radio buttons (the default's first).
function settingEntries() {
  return converter ? converter.settingsSchema : [];
}

// Every setting's control ids.
function settingControls() {
  return settingEntries().flatMap((e) => e.controls);
}

// The box of each field the parser's messages name.
function settingBoxes() {
  return Object.fromEntries(settingEntries().filter((e) => e.field).map((e) => [e.field, e.controls[0]]));
}

function showSettingMessages() {
  const settings = readSettings();
  const key = fontKey(settings);
  if (program) {
    settings.program = program.bytes;
    settings.programName = program.name;
    if (!settings.range.trim()) delete settings.range;
  }
  const said = converter.settings(settings);
  // With a font chosen, a size the font cannot take is refused as well, once
  // it has been measured for these very settings (scheduleFontCheck).
  if (said.ok && fontVerdict && fontVerdict.key === key) {
    said.errors = [{ field: fontVerdict.field, message: fontVerdict.error }];
  }
  for (const [field, id] of Object.entries(settingBoxes())) {
    const refused = said.errors.some((e) => e.field === field);
    if (refused) $(id).setAttribute('aria-invalid', 'true');
    else $(id).removeAttribute('aria-invalid');
  }
  setList($('setting-errors'), said.errors.map((e) => withGlyphHint(e.message)), errorItem);
  setList($('range-warnings'), said.warnings.map((w) => w.message), warningItem);
  // A Convert refused for a setting: its message follows the boxes, and goes
  // once they are corrected.
  if (refusedStatus) {
    if (said.errors.length > 0) {
      setStatus(withGlyphHint(said.errors[0].message), 'error');
      refusedStatus = true;
    } else {
      setStatus('Ready to convert.');
      setList($('warnings'), [], warningItem);
    }
  }
}

// ---- the chosen font measured while the boxes are typed in ----

let fontVerdict = null;  // { key, error, field } of a size the font cannot take
let fontCheckTimer = 0;
let fontCheckRun = 0;

function fontKey(settings) {
  return font ? JSON.stringify([font.id, settings]) : '';
}

// Measures the font a moment after the boxes change (and when a font is
// chosen): reading the font and first drawing its glyphs happen here, while
// the person is still choosing, rather than after Convert.
function scheduleFontCheck() {
  clearTimeout(fontCheckTimer);
  fontCheckTimer = setTimeout(checkFont, 200);
}

async function checkFont() {
  if (!font || busy || !converter) return;
  const settings = readSettings();
  const run = ++fontCheckRun;
  let verdict = null;
  try {
    const bytes = await font.bytes();
    if (run !== fontCheckRun || busy) return;
    if (converter.settings(settings).ok) {
      // With the files the glyphs name and the program, as Convert has them.
      const said = converter.measure(bytes, { ...conversionSettings(), fileName: font.fileName });
      if (!said.ok) verdict = { key: fontKey(settings), error: said.error, field: said.field };
    }
  } catch (e) {
    // The font's own file that cannot be read at all: said now, not at
    // Convert (a glyph line's file that is missing is Convert's to say).
    const own = font && e && e.message && e.message.includes(font.fileName) && !/^Glyph '/.test(e.message);
    if (run === fontCheckRun && own) {
      refuseFont(font, e.message);
      return;
    }
  }
  if (run !== fontCheckRun) return;
  fontVerdict = verdict;
  showSettingMessages();
  // For scripts that drive the page: the font has been measured this many times.
  document.body.dataset.fontChecks = String(Number(document.body.dataset.fontChecks || 0) + 1);
}

function readSettings() {
  const s = {};
  for (const e of settingEntries()) {
    const [first, second] = e.controls;
    if (e.kind === 'flag') s[e.key] = $(second || first).checked;
    else if (e.kind === 'list') s[e.key] = $(first).value.split('\n').map((l) => l.trim()).filter(Boolean);
    else s[e.key] = $(first).value;
  }
  return s;
}

// The settings with what the files chosen on the page hold.
function conversionSettings() {
  const s = readSettings();
  s.glyphFonts = glyphFontsFor(s.glyphs);
  if (font && font.tableFamily) s.tableFamily = font.tableFamily;
  if (program) {
    s.program = program.bytes;
    s.programName = program.name;
    // The range adds its codes to the program's; blank, the program's alone.
    if (!s.range.trim()) delete s.range;
  }
  return s;
}

function applySettings(s) {
  const d = converter.defaults;
  for (const e of settingEntries()) {
    const [first, second] = e.controls;
    const v = s[e.key] === undefined || s[e.key] === null ? d[e.key] : s[e.key];
    if (e.kind === 'flag' && second) $(v ? second : first).checked = true;
    else if (e.kind === 'flag') $(first).checked = !!v;
    else if (e.kind === 'list') $(first).value = (v || []).join('\n');
    else {
      $(first).value = String(v);
      // A choice the list does not offer: the default.
      if ($(first).tagName === 'SELECT' && $(first).selectedIndex < 0) $(first).value = String(d[e.key]);
    }
  }
  $('sample-text').value = s.sampleText;
  $('display-zoom').value = String(s.zoom);
  if ($('display-zoom').selectedIndex < 0) $('display-zoom').value = '2';
}

function storedSettings() {
  const d = converter.defaults;
  const base = { sampleText: d.sampleText, zoom: 2, installedFamily: '' };
  for (const e of settingEntries()) base[e.key] = d[e.key];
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

// ---- glyph sources' files ----

// The file a glyph setting draws from ("129=icons.ttf:U+F240"), or ''.
function glyphFileOf(line) {
  const m = /^[^=]*=(.*):\s*(U\+|u\+)/.exec(line);
  return m ? m[1].trim() : '';
}

// The files handed over for the glyph settings: each under the name its line
// writes, a folder and all ("/home/ann/icons.ttf"), when the file of that
// name was chosen (a page reaches files by their names alone).
function glyphFontsFor(lines) {
  const out = { ...glyphFonts };
  for (const line of lines) {
    const file = glyphFileOf(line);
    if (file && !out[file] && glyphFonts[baseName(file)]) out[file] = glyphFonts[baseName(file)];
  }
  return out;
}

// The glyph files chosen, and those the glyph lines name that are not (after
// a reload, say: a page keeps no file between visits).
function showGlyphFonts() {
  const chosen = Object.keys(glyphFonts);
  const wanted = [...new Set($('glyphs').value.split('\n').map(glyphFileOf).filter(Boolean))]
    .filter((file) => !glyphFonts[file] && !glyphFonts[baseName(file)]);
  const note = $('glyph-font-names');
  note.textContent = chosen.join(', ');
  note.classList.toggle('missing', wanted.length > 0);
  if (wanted.length > 0) {
    note.textContent += `${chosen.length ? '; ' : ''}not chosen yet: ${wanted.map(baseName).join(', ')} ` +
      '(choose with Font files for glyphs\u2026)';
  }
}

// A message about a glyph's file the page was not given points to the button that gives it.
// The glyph lines' files are kept in this browser (IndexedDB), as the
// settings are, so that after a reload the lines come back with them.
const GLYPH_STORE = 'glyph-fonts';

function glyphStore(mode) {
  return new Promise((resolve, reject) => {
    if (!('indexedDB' in window)) {
      reject(new Error('no IndexedDB'));
      return;
    }
    const open = indexedDB.open('font-converter', 1);
    open.onupgradeneeded = () => open.result.createObjectStore(GLYPH_STORE);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(GLYPH_STORE, mode);
      tx.oncomplete = () => db.close();
      tx.onabort = () => db.close();
      resolve(tx.objectStore(GLYPH_STORE));
    };
  });
}

function requestDone(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// Keeps the files the glyph lines name, and only those.
async function keepGlyphFonts() {
  try {
    const files = $('glyphs').value.split('\n').map(glyphFileOf).filter(Boolean);
    const named = new Set([...files, ...files.map(baseName)]);
    const store = await glyphStore('readwrite');
    store.clear();
    for (const [name, bytes] of Object.entries(glyphFonts)) if (named.has(name)) store.put(bytes, name);
  } catch {
    // storage may be off (private windows): the files last for this visit
  }
}

async function restoreGlyphFonts() {
  try {
    const store = await glyphStore('readonly');
    const [names, files] = await Promise.all([requestDone(store.getAllKeys()), requestDone(store.getAll())]);
    names.forEach((name, i) => {
      if (!glyphFonts[name]) glyphFonts[name] = files[i];
    });
  } catch {
    // nothing kept
  }
  showGlyphFonts();
}

async function addGlyphFonts(files) {
  for (const file of files) glyphFonts[file.name] = new Uint8Array(await file.arrayBuffer());
  keepGlyphFonts();
  showGlyphFonts();
  showSettingMessages();
  showStale();
  scheduleFontCheck();
}

function withGlyphHint(message) {
  if (!/^Glyph '/.test(message) || !/does not exist or is not a file/.test(message)) return message;
  return `${message}: choose the file with Font files for glyphs\u2026`;
}

async function takeProgram(file) {
  program = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
  showProgram();
  showSettingMessages();
  showStale();
  scheduleFontCheck();
}

// What the table's codes come from: the program's characters, the range's, or both.
function showProgram() {
  $('program-name').textContent = !program ? 'none: the range alone'
    : `${program.name}: its characters${$('range').value.trim() ? ' and the range' : ' alone (the range is empty)'}`;
  $('program-clear').hidden = !program;
}

// ---- fonts ----

// The size list: a bitmap font's own pixel sizes, else points and pixels.
const defaultSizes = [...document.querySelectorAll('#size-list option')].map((o) => o.value);
function showSizes(pixels, keepSize = false) {
  const list = pixels && pixels.length ? pixels.map((px) => `${px}px`) : defaultSizes;
  $('size-list').replaceChildren(...list.map((value) => Object.assign(document.createElement('option'), { value })));
  // A bitmap font converts at its own sizes: the first one stands in the box
  // unless one of them is there already.
  if (!keepSize && pixels && pixels.length && !list.includes($('size').value.replace(/\s+/g, '').toLowerCase())) {
    $('size').value = list[list.length - 1];
    showSettingMessages();
  }
}

// keepSize: the size box stays as it is (a project's size, as the command
// line converts it). The file is read at once: one that is no font is said
// so now, not at Convert (the message, or '' when it is a font).
async function listSizesOf(file, keepSize = false) {
  try {
    const sizes = converter.fontSizes(new Uint8Array(await file.arrayBuffer()), file.name);
    showSizes(sizes.scalable && !sizes.gridEm ? [] : sizes.pixels, keepSize);
    return '';
  } catch (e) {
    showSizes([]);
    return e.message || `${file.name} could not be read as a font`;
  }
}

let fontsChosen = 0;

// The font's bytes are read once, when first asked for.
function remembered(read) {
  let bytes = null;
  return () => {
    if (!bytes) bytes = read().catch((e) => { bytes = null; throw e; });
    return bytes;
  };
}

// ref: how a project names the font ({ fontFile: path } or { font: family });
// a file the person chose is named by its name, for a project kept beside it.
// A file chosen for a family names the table after that family, as
// --project does. The file is read again at each Convert (a font rebuilt
// under the same name converts as it is now).
async function chooseFile(file, ref = { fontFile: file.name }, { keepSize = false } = {}) {
  const chosen = {
    id: ++fontsChosen,
    fileName: file.name,
    label: file.name,
    file,
    bytes: remembered(async () => new Uint8Array(await file.arrayBuffer())),
    ref,
    tableFamily: ref.font || '',
  };
  font = chosen;
  $('installed-font').value = '';
  $('installed-face').replaceChildren();
  $('installed-face').disabled = true;
  // The table of the font before is not this one's.
  clearResult();
  fontChosen();
  const refused = await listSizesOf(file, keepSize);
  if (refused && font === chosen) refuseFont(chosen, refused);
}

// A chosen file that is no font (or one damaged past reading): said at once,
// and it is not the page's font.
function refuseFont(refused, message) {
  if (font !== refused) return;
  font = null;
  fontVerdict = null;
  clearResult();
  showFont();
  $('font-name').textContent = `none: ${refused.fileName} is not a font this page can read`;
  setList($('setting-errors'), [message], errorItem);
  setStatus(message, 'error');
  document.body.dataset.fontRefusals = String(Number(document.body.dataset.fontRefusals || 0) + 1);
}

// The font's bytes as Convert reads them: a chosen file read anew.
async function bytesForConvert(f) {
  if (!f.file) return f.bytes();
  let bytes;
  try {
    bytes = new Uint8Array(await f.file.arrayBuffer());
  } catch {
    throw new Error(`${f.fileName} has changed or gone since it was chosen: choose it again with Open font file\u2026`);
  }
  f.bytes = () => Promise.resolve(bytes);
  return bytes;
}

function showFont() {
  $('font-name').textContent = font ? font.label : 'none chosen yet';
  $('convert').disabled = !font || busy || !converter;
  // A project names its font: none chosen, none to name.
  $('save-project').disabled = !font || busy || !converter;
}

function fontChosen() {
  showFont();
  // The status no longer asks for a font, nor speaks of the font before (a
  // setting an earlier Convert refused keeps its message).
  if (!busy && !refusedStatus && !$('status').classList.contains('ok')) setStatus(`Ready to convert ${font.label}.`);
  fontVerdict = null;
  showSettingMessages();
  scheduleFontCheck();
}

// ---- choosing the face of an installed family ----
//
// The command line and the desktop program ask fontconfig for the family with
// the style's weight (regular 80 or bold 200 on fontconfig's scale) and slant
// (roman 0 or italic 100); fontconfig takes the face nearest in slant, then in
// weight, then in width. The page ranks the family's faces the same way, from
// the same numbers fontconfig reads: the OS/2 table's weight and width
// classes, the slant from the style name or else the italic bits.

// OpenType weight class to fontconfig's weight, as fontconfig maps it.
const WEIGHT_MAP = [[0, 0], [100, 0], [200, 40], [300, 50], [350, 55], [380, 75], [400, 80], [500, 100], [600, 180],
  [700, 200], [800, 205], [900, 210], [1000, 215]];
const WIDTHS = [50, 63, 75, 87, 100, 113, 125, 150, 200];
// Style-name words fontconfig knows, for a face without an OS/2 table.
const WEIGHT_WORDS = [['thin', 0], ['extralight', 40], ['ultralight', 40], ['demilight', 55], ['semilight', 55],
  ['light', 50], ['book', 75], ['regular', 80], ['normal', 80], ['medium', 100], ['demibold', 180], ['demi', 180],
  ['semibold', 180], ['extrabold', 205], ['superbold', 205], ['ultrabold', 205], ['bold', 200], ['ultrablack', 215],
  ['superblack', 215], ['extrablack', 215], ['ultra', 205], ['black', 210], ['heavy', 210]];
const WIDTH_WORDS = [['ultracondensed', 50], ['extracondensed', 63], ['semicondensed', 87], ['condensed', 75],
  ['ultraexpanded', 200], ['extraexpanded', 150], ['semiexpanded', 113], ['expanded', 125]];

function fontconfigWeight(weightClass) {
  let w = weightClass;
  if (w >= 1 && w <= 9) w *= 100;
  if (!(w >= 1 && w <= 1000)) return null;
  for (let i = 1; i < WEIGHT_MAP.length; i++) {
    const [x1, y1] = WEIGHT_MAP[i];
    if (w <= x1) {
      const [x0, y0] = WEIGHT_MAP[i - 1];
      return y0 + ((w - x0) * (y1 - y0)) / (x1 - x0);
    }
  }
  return 215;
}

function styleWord(style, words) {
  const s = style.toLowerCase().replace(/[\s_-]/g, '');
  const found = words.find(([word]) => s.includes(word));
  return found ? found[1] : null;
}

// The OS/2 table's weight and width classes and fsSelection, and head's
// macStyle, read from the few bytes that hold them (a face's file can be
// large): null where the file has no such table or is not an sfnt.
async function sfntNumbers(blob) {
  const read = async (at, n) => new DataView(await blob.slice(at, at + n).arrayBuffer());
  let base = 0;
  let head = await read(0, 12);
  if (head.byteLength < 12) return null;
  if (head.getUint32(0) === 0x74746366) {
    // A collection: the first face's tables. A face of a collection comes
    // with the whole file; its faces are one weight and slant in the
    // collections this reads (one per weight, a face per language).
    base = (await read(12, 4)).getUint32(0);
    head = await read(base, 12);
    if (head.byteLength < 12) return null;
  }
  const tables = head.getUint16(4);
  const dir = await read(base + 12, tables * 16);
  const out = { weightClass: null, widthClass: null, fsSelection: null, macStyle: null };
  for (let i = 0; i + 16 <= dir.byteLength; i += 16) {
    const tag = dir.getUint32(i);
    const offset = dir.getUint32(i + 8);
    if (tag === 0x4f532f32) { // 'OS/2'
      const os2 = await read(offset, 64);
      if (os2.byteLength >= 64) {
        out.weightClass = os2.getUint16(4);
        out.widthClass = os2.getUint16(6);
        out.fsSelection = os2.getUint16(62);
      }
    } else if (tag === 0x68656164) { // 'head'
      const h = await read(offset, 46);
      if (h.byteLength >= 46) out.macStyle = h.getUint16(44);
    }
  }
  return out;
}

// A face's slant, weight and width on fontconfig's scales.
const traitsOf = new WeakMap();

async function faceTraits(face) {
  if (traitsOf.has(face)) return traitsOf.get(face);
  let numbers = null;
  try {
    numbers = await sfntNumbers(await face.blob());
  } catch {
    // unreadable: the style name alone
  }
  const style = face.style || '';
  let weight = numbers && numbers.weightClass !== null ? fontconfigWeight(numbers.weightClass) : null;
  if (weight === null) weight = styleWord(style, WEIGHT_WORDS) ?? 80;
  let width = numbers && numbers.widthClass >= 1 && numbers.widthClass <= 9 ? WIDTHS[numbers.widthClass - 1] : null;
  if (width === null) width = styleWord(style, WIDTH_WORDS) ?? 100;
  let slant;
  if (/oblique/i.test(style)) slant = 110;
  else if (/italic|kursiv/i.test(style)) slant = 100;
  else if (numbers && numbers.fsSelection !== null) slant = numbers.fsSelection & (1 | 512) ? 100 : 0;
  else slant = numbers && numbers.macStyle & 2 ? 100 : 0;
  const traits = { slant, weight, width };
  traitsOf.set(face, traits);
  return traits;
}

// The face the style asks for: nearest in slant, then weight, then width; of
// faces alike in all three, the first the browser listed.
async function faceForStyle(faces, style) {
  const want = { slant: /italic/i.test(style) ? 100 : 0, weight: /bold/i.test(style) ? 200 : 80, width: 100 };
  let best = null;
  let bestScore = null;
  for (const face of faces) {
    const t = await faceTraits(face);
    const score = [Math.abs(t.slant - want.slant), Math.abs(t.weight - want.weight), Math.abs(t.width - want.width)];
    const differs = bestScore === null ? -1 : score.findIndex((v, i) => v !== bestScore[i]);
    if (bestScore === null || (differs >= 0 && score[differs] < bestScore[differs])) {
      best = face;
      bestScore = score;
    }
  }
  return best;
}

// Whether the browser listed them; a project opening a family chooses it
// itself, rather than the family remembered from the last visit.
async function loadInstalledFonts({ remember = true, quiet = false } = {}) {
  // quiet: asked for behind a question of its own, whose status stays.
  if (!quiet) setStatus('Asking for the installed fonts\u2026');
  let fonts;
  try {
    fonts = await window.queryLocalFonts();
  } catch (e) {
    if (!quiet) setStatus(`The installed fonts are not available: ${e.message}`, 'error');
    return false;
  }
  if (fonts.length === 0) {
    if (!quiet) setStatus('The browser listed no installed fonts (permission refused?).', 'error');
    return false;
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
  if (remember && remembered && localFamilies.has(remembered)) {
    select.value = remembered;
    chooseFamily();
  }
  if (!quiet) setStatus(`${families.length} installed families.`);
  return true;
}

// Each choice of family or style picks the face anew; a later choice wins
// over an earlier one still reading its faces.
let faceChoice = 0;

async function chooseFamily() {
  const family = $('installed-font').value;
  const faceSelect = $('installed-face');
  const choice = ++faceChoice;
  if (!family || !localFamilies) {
    faceSelect.replaceChildren();
    faceSelect.disabled = true;
    delete document.body.dataset.faceChosen;
    return;
  }
  const faces = localFamilies.get(family);
  const face = await faceForStyle(faces, $('style').value);
  if (choice !== faceChoice) return;
  faceSelect.replaceChildren(...faces.map((f) => new Option(f.style, f.postscriptName)));
  faceSelect.disabled = busy;
  faceSelect.value = face.postscriptName;
  chooseFace();
  saveSettings();
  // For scripts that drive the page: the face for this family and style is chosen.
  document.body.dataset.faceChosen = `${family}|${$('style').value}`;
}

function chooseFace() {
  const family = $('installed-font').value;
  const face = localFamilies.get(family).find((f) => f.postscriptName === $('installed-face').value);
  if (!face) return;
  font = {
    id: ++fontsChosen,
    // The face's own file: its bytes are what --font-file would read.
    fileName: `${face.postscriptName}.ttf`,
    label: `${face.fullName} (installed)`,
    bytes: remembered(async () => new Uint8Array(await (await face.blob()).arrayBuffer())),
    // The command line finds the same face from the family and the style.
    ref: { font: family },
  };
  fontChosen();
}

// ---- converting ----

const GRID_COLORS = ['#ffffff', '#000000', getComputedStyle(document.documentElement).getPropertyValue('--unscanned').trim() || '#d4d0c8'];

function drawGrid(grid, canvas = $('grid')) {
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
    ...settingControls(), 'glyph-fonts', 'program-file', 'project-file', 'save-project',
    'close-project', 'keep-all-fixes', 'drop-all-fixes']) {
    const el = $(id);
    if (id === 'installed-font' || id === 'installed-face') el.disabled = on || !localFamilies || el.options.length === 0;
    else el.disabled = on;
  }
  if (!on) showFont();
}

// A promise kept once the browser has shown what the page holds now: after
// the next frame is drawn (or a moment, in a tab that draws no frames).
function shown() {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, 100);
    requestAnimationFrame(() => setTimeout(() => { clearTimeout(timer); resolve(); }, 0));
  });
}

async function convert(event) {
  if (!font || busy) return;
  if (editsAtStake() && !window.confirm('Discard your changes to the table? Save project keeps glyph edits as fixes.')) {
    setStatus('Not converted: your changes to the table are kept.');
    return;
  }
  // The time the status gives is all the person waits: from the click (or
  // the Enter key) until the frame that shows the table, its check and its
  // pictures has been drawn.
  const started = event && event.timeStamp > 0 ? Math.min(event.timeStamp, performance.now()) : performance.now();
  clearTimeout(fontCheckTimer);
  saveSettings();
  const settings = readSettings();
  const focused = document.activeElement;
  setBusy(true);
  setStatus('Working\u2026');
  setList($('warnings'), [], warningItem);
  const run = converter.conversion();
  let converted = null;
  try {
    const bytes = await bytesForConvert(font);
    let state = run.begin(bytes, { ...conversionSettings(), ...projectOptions(), fileName: font.fileName });
    showConflicts([]);
    const perStep = Math.max(1, Math.ceil(state.count / PROGRESS_FRAMES));
    $('progress-bar').value = 0;
    while (!state.done) {
      state = run.step(perStep);
      drawGrid(run.grid());
      $('progress-bar').value = state.count ? state.index / state.count : 1;
      $('progress').textContent = state.status;
      if (!state.done) await pause();
    }
    converted = run.result();
    showResult(converted, Number(settings.codePage), settings.budget);
    const fixed = converted.fixed.length;
    $('progress').textContent = `${state.count} characters converted` +
      (fixed ? `, ${fixed} of them as you fixed ${fixed === 1 ? 'it' : 'them'}.` : '.');
    conversionDone();
    setList($('warnings'), converted.warnings, warningItem);
    document.body.dataset.outcome = 'converted';
  } catch (e) {
    setStatus(e.kind === 'conflict' ? conflictStatus(e.conflicts) : withGlyphHint(e.message), 'error');
    if (e.kind === 'conflict') showConflicts(e.conflicts);
    // Corrected boxes take a refused setting's message away.
    if (e.field) fontVerdict = { key: fontKey(settings), error: e.message, field: e.field };
    if (e.kind === 'usage' || e.field) showSettingMessages();
    refusedStatus = e.kind === 'usage' || !!e.field;
    // What the command line prints before its error.
    setList($('warnings'), e.warnings || [], warningItem);
    // The table of an earlier conversion is not this one: it goes, so that
    // nothing can be copied or downloaded as if it were.
    clearResult();
    $('progress').textContent = 'Nothing converted.';
    document.body.dataset.outcome = 'failed';
  } finally {
    run.dispose();
    setBusy(false);
    // The controls were disabled while it ran: the focus goes back where the
    // person left it (Convert, or the box Enter was pressed in).
    if (focused && document.contains(focused) && !focused.disabled &&
        (document.activeElement === document.body || document.activeElement === null)) focused.focus();
  }
  if (converted) {
    await shown();
    setStatus(`Converted ${converted.tableName} in ${Math.round(performance.now() - started)} ms.`, 'ok');
  }
  // For scripts that drive the page: one more run has ended.
  document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
}

// What the boxes and the chosen files stand for: a table made of other ones
// is not the one to copy or download.
function settingsKey() {
  return JSON.stringify([font && font.id, readSettings(), program && program.name, Object.keys(glyphFonts)]);
}

function showStale() {
  if (!result) return;
  const stale = settingsKey() !== result.made;
  $('copy').disabled = stale;
  $('download').disabled = stale;
  showOutputInfo();
}

function showResult(converted, codePage, budget) {
  result = {
    bytes: converted.bytes, tableName: converted.tableName, codePage, flashBytes: converted.flashBytes,
    budget: budget && budget.trim() ? budget.trim() : '', made: settingsKey(),
  };
  edited = false;
  editsKept = false;
  $('output').value = converter.decodeText(converted.bytes, codePage);
  editTable(converted.bytes, codePage);
  $('copy').disabled = false;
  $('download').disabled = false;
  showOutputInfo();
  drawPictures(converted.bytes, $('output-problems'));
}

function clearResult() {
  result = null;
  edited = false;
  previewBytes = null;
  editTable(null);
  $('output').value = '';
  $('copy').disabled = true;
  $('download').disabled = true;
  $('output-info').textContent = '';
  setList($('output-problems'), [], problemItem);
  putPicture($('preview-sheet'), null);
  putPicture($('display'), null);
  $('preview-empty').hidden = false;
  $('save-picture').disabled = true;
  // Nor does the progress show a glyph or a count of a table that is gone.
  const grid = $('grid');
  grid.getContext('2d').clearRect(0, 0, grid.width, grid.height);
  $('progress-bar').value = 0;
  $('progress').textContent = '';
}

// The bytes the text box stands for: the converted ones until it is edited,
// then its text in the code page with CR LF line ends.
function outputBytes() {
  if (!result) return new Uint8Array();
  if (!edited) return result.editedBytes || result.bytes;
  return converter.encodeText($('output').value.replace(/\r?\n/g, '\r\n'), result.codePage);
}

function showOutputInfo() {
  if (!result) return;
  const size = outputBytes().length;
  // The table's size in flash, against the budget when one is set.
  const flash = result.flashBytes === undefined ? ''
    : ` \u00b7 ${result.flashBytes.toLocaleString('en')}${result.budget ? ` of ${groupedNumber(result.budget)}` : ''} bytes in flash`;
  const stale = settingsKey() !== result.made;
  $('output-info').textContent = `${fileName()} \u00b7 ${size.toLocaleString('en')} bytes \u00b7 Windows-${result.codePage}, CR LF` +
    flash + (tableEdited() ? ' \u00b7 edited' : '') + (stale ? ' \u00b7 made with other settings: Convert again to copy or download' : '');
}

// A number as the page writes sizes ("2,000"); any other text as it is.
function groupedNumber(text) {
  return /^\d+$/.test(text) ? Number(text).toLocaleString('en') : text;
}

// Whether the table was edited (typed in, or its glyphs) since it was converted.
function tableEdited() {
  return !!result && (edited || !!result.editedBytes);
}

// Edits a Convert (or leaving the page) would drop: none once Save project took them.
function editsAtStake() {
  return tableEdited() && !editsKept;
}

// After a glyph edit: the table's new bytes are the text box's and the preview's.
function glyphsEdited(bytes) {
  if (!result) return;
  result.editedBytes = bytes;
  edited = false;
  editsKept = false;
  $('output').value = converter.decodeText(bytes, result.codePage);
  showOutputInfo();
  drawPictures(bytes, $('output-problems'));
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
  showSampleLacking();
  if (!previewBytes) return;
  const zoom = Number($('display-zoom').value) || 2;
  putPicture($('display'), converter.displayText(previewBytes, $('sample-text').value, {
    codePage: currentCodePage(), magnification: zoom, frameWidth: 128, frameHeight: 64,
  }));
}

// The display text's characters the code page lacks: the display shows each
// as "?", and says so.
function showSampleLacking() {
  const codePage = currentCodePage();
  const lacking = [...new Set([...$('sample-text').value])]
    .filter((c) => c !== '?' && c >= ' ' && converter.encodeText(c, codePage)[0] === 0x3f);
  const note = $('display-note');
  note.textContent = lacking.length === 0 ? ''
    : `Not in code page ${codePage}, shown as ?: ${lacking.slice(0, 12).join(' ')}${lacking.length > 12 ? ' \u2026' : ''}`;
  note.hidden = lacking.length === 0;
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

// ---- projects ----
//
// A project (.fcproj) keeps the settings, the font's name (a family, or a
// font file's path) and the glyphs fixed by hand; the command line converts
// the same file (--project). The page reads and writes it through the
// converter. A page reaches no file but those a person gives it, so the
// files a project names are chosen again here.

const MAX_PROJECT_BYTES = 4 * 1024 * 1024;
const NO_PROJECT = $('project-info').innerHTML;

// The options a conversion takes for the project's fixes: each conflict's
// choice, as the person made it.
function projectOptions() {
  if (!project) return {};
  const keepFixes = [];
  const dropFixes = [];
  for (const [code, choice] of project.choices) (choice === 'keep' ? keepFixes : dropFixes).push(code);
  return { project: project.file, keepFixes, dropFixes };
}

function droppedFixes() {
  return project ? [...project.choices].filter(([, c]) => c === 'drop').map(([code]) => code) : [];
}

// After a conversion: the fixes dropped for the new drawing leave the project.
function conversionDone() {
  if (!project) return;
  for (const code of droppedFixes()) {
    project.file.drop(code);
    project.choices.delete(code);
  }
  showProject();
}

// "65-66, 176"
function codesText(codes) {
  const sorted = [...codes].sort((a, b) => a - b);
  const parts = [];
  for (let i = 0; i < sorted.length; i++) {
    let j = i;
    while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) j++;
    parts.push(j > i ? `${sorted[i]}-${sorted[j]}` : String(sorted[i]));
    i = j;
  }
  return parts.join(', ');
}

function showProject() {
  const info = $('project-info');
  $('close-project').hidden = !project;
  if (!project) {
    info.innerHTML = NO_PROJECT;
    delete document.body.dataset.project;
    return;
  }
  const dropped = droppedFixes();
  const codes = project.file.fixes.map((f) => f.code).filter((c) => !dropped.includes(c));
  const name = document.createElement('strong');
  name.textContent = project.name;
  info.replaceChildren(name, ': ', codes.length === 0 ? 'no fixed glyphs'
    : `${codes.length} fixed glyph${codes.length === 1 ? '' : 's'} (code${codes.length === 1 ? '' : 's'} ${codesText(codes)})`);
  // For scripts that drive the page: the project open now.
  document.body.dataset.project = project.name;
}

// ---- conflicts: fixes the font now draws otherwise ----

function conflictStatus(conflicts) {
  const n = conflicts.length;
  return `${n === 1 ? 'One fix conflicts' : `${n} fixes conflict`} with this conversion, and nothing was converted: ` +
    'keep each fix or take the new drawing, then Convert.';
}

function choicesStatus() {
  const left = [...$('conflict-list').children].filter((li) => !project || !project.choices.has(Number(li.dataset.code)));
  if (left.length === 0) setStatus('Each conflict has its choice: press Convert.');
  else setStatus(`${left.length} of the conflicts still ${left.length === 1 ? 'needs' : 'need'} a choice.`);
}

// Both pictures share the rows against the baseline, so that they stand
// level with each other; the baseline is the red line.
// A conflict's picture, in the rows both pictures share (level on the
// baseline, as the converter places them), the baseline marked.
function drawFixPicture(canvas, picture, widest) {
  const rows = Math.max(1, picture.height);
  const cell = Math.max(4, Math.min(12, Math.floor(150 / Math.max(rows, widest, 1))));
  canvas.width = Math.max(1, picture.width) * cell + 1;
  canvas.height = rows * cell + 1;
  const g = canvas.getContext('2d');
  for (let y = 0; y < picture.height; y++) {
    for (let x = 0; x < picture.width; x++) {
      g.fillStyle = picture.ink[y * picture.width + x] ? '#000000' : '#ffffff';
      g.fillRect(x * cell, y * cell, cell, cell);
    }
  }
  g.strokeStyle = '#c8c8c8';
  g.lineWidth = 1;
  g.beginPath();
  for (let x = 0; x <= picture.width; x++) { g.moveTo(x * cell + 0.5, 0); g.lineTo(x * cell + 0.5, canvas.height); }
  for (let y = 0; y <= rows; y++) { g.moveTo(0, y * cell + 0.5); g.lineTo(canvas.width, y * cell + 0.5); }
  g.stroke();
  g.strokeStyle = '#d32f2f';
  g.lineWidth = 2;
  g.beginPath();
  g.moveTo(0, picture.baseline * cell + 0.5);
  g.lineTo(canvas.width, picture.baseline * cell + 0.5);
  g.stroke();
}

function conflictItem(conflict) {
  const code = conflict.code;
  const li = document.createElement('li');
  li.dataset.code = String(code);
  const reason = document.createElement('p');
  reason.className = 'reason';
  const shown = converter.decodeText(new Uint8Array([code]), Number($('codepage').value)).trim();
  reason.textContent = `Code ${code}${shown ? ` (${shown})` : ''}: ${conflict.reason}`;
  const pictures = document.createElement('div');
  pictures.className = 'pictures';
  const { level } = conflict;
  const widest = Math.max(level.fixed.width, level.drawn ? level.drawn.width : 0);
  for (const [picture, caption] of [[level.drawn, 'Drawn now'], [level.fixed, 'Your fix']]) {
    const figure = document.createElement('figure');
    const label = document.createElement('figcaption');
    label.textContent = caption;
    figure.append(label);
    if (picture) {
      const canvas = document.createElement('canvas');
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', `Code ${code}: ${caption.toLowerCase()}`);
      drawFixPicture(canvas, picture, widest);
      figure.append(canvas);
    } else {
      const none = document.createElement('span');
      none.className = 'note';
      none.textContent = 'not in the range now';
      figure.append(none);
    }
    pictures.append(figure);
  }
  const choice = document.createElement('div');
  choice.className = 'choice';
  choice.setAttribute('role', 'radiogroup');
  choice.setAttribute('aria-label', `Code ${code}`);
  for (const [value, text] of [['keep', 'Keep my fix'], ['drop', 'Take the new drawing']]) {
    const label = document.createElement('label');
    label.className = 'check';
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = `fix-${code}`;
    input.value = value;
    input.checked = !!project && project.choices.get(code) === value;
    input.addEventListener('change', () => {
      if (!project || !input.checked) return;
      project.choices.set(code, value);
      showProject();
      choicesStatus();
    });
    label.append(input, ` ${text}`);
    choice.append(label);
  }
  li.append(reason, pictures, choice);
  return li;
}

function showConflicts(conflicts) {
  $('conflict-list').replaceChildren(...conflicts.map(conflictItem));
  $('conflicts').hidden = conflicts.length === 0;
}

function chooseAllFixes(choice) {
  if (!project) return;
  for (const li of $('conflict-list').children) {
    const code = Number(li.dataset.code);
    project.choices.set(code, choice);
    for (const input of li.querySelectorAll('input[type="radio"]')) input.checked = input.value === choice;
  }
  showProject();
  choicesStatus();
}

// ---- opening and saving ----

let projectOpening = 0;

function refuseProject(message) {
  $('project-ask').hidden = true;
  setList($('project-problems'), [message], errorItem);
  setStatus('The project was not opened: the page is as it was.', 'error');
  document.body.dataset.projectRefusals = String(Number(document.body.dataset.projectRefusals || 0) + 1);
}

function cancelProjectOpening(message) {
  projectOpening++;
  const hadFocus = $('project-ask').contains(document.activeElement);
  $('project-ask').hidden = true;
  setStatus(message);
  // The question's buttons are gone: the focus goes back to Open project.
  if (hadFocus) $('project-file').focus();
}

// Where the focus goes when what held it was hidden: the element given,
// else Open project.
function keepFocus(element) {
  const lost = !document.activeElement || document.activeElement === document.body ||
    document.activeElement.closest('[hidden]');
  if (!lost) return;
  const target = element && !element.disabled && !element.closest('[hidden]') ? element : $('project-file');
  target.focus();
}

// The name an installed family goes by in the browser's list, matched as
// fontconfig matches family names (whatever the case); null when the
// browser lists no such family or lists none.
async function installedFamily(name, { quiet = false } = {}) {
  if (!('queryLocalFonts' in window)) return null;
  if (!localFamilies && !(await loadInstalledFonts({ remember: false, quiet }))) return null;
  if (localFamilies.has(name)) return name;
  const lower = name.toLowerCase();
  return [...localFamilies.keys()].find((f) => f.toLowerCase() === lower) || null;
}

function baseName(path) {
  return path.split(/[\\/]/).pop() || path;
}

async function openProjectFile(file) {
  if (busy || !converter) return;
  const opening = ++projectOpening;
  $('project-ask').hidden = true;
  setList($('project-problems'), [], errorItem);
  const text = new Uint8Array(await file.slice(0, MAX_PROJECT_BYTES + 1).arrayBuffer());
  let named;
  try {
    named = converter.projectFiles(text, { fileName: file.name });
  } catch (e) {
    refuseProject(e.message);
    return;
  }
  // The files the page holds already: the font chosen under that very
  // name, a glyph source's file given under it.
  const given = new Map();
  const wanted = [];
  for (const f of named.files) {
    if (!f.glyphSource && font && font.ref && font.ref.fontFile === f.path) given.set(f.path, { font });
    else if (f.glyphSource && (glyphFonts[f.path] || glyphFonts[baseName(f.path)])) {
      given.set(f.path, { bytes: glyphFonts[f.path] || glyphFonts[baseName(f.path)] });
    }
    else wanted.push(f);
  }
  // The family among the installed fonts: at once when the browser listed
  // them already; else the question is asked meanwhile, and goes when the
  // browser turns out to list the family (asking for the list takes seconds).
  let family = null;
  let lookup = null;
  if (named.font) {
    if (localFamilies || !('queryLocalFonts' in window)) {
      family = await installedFamily(named.font);
    } else {
      // A quick answer is waited for; a slow one comes while the question is asked.
      lookup = installedFamily(named.font, { quiet: true });
      const quick = await Promise.race([lookup, new Promise((resolve) => setTimeout(() => resolve(undefined), 400))]);
      if (quick !== undefined) {
        family = quick;
        lookup = null;
      }
    }
    if (!family) wanted.unshift({ family: named.font, looking: !!lookup });
  }
  if (opening !== projectOpening) return;
  // The font file chosen for a family this browser does not list.
  const familyFile = () => (wanted.find((w) => w.family) || {}).file || null;
  const open = () => finishProjectOpening(file.name, text, given, { name: named.font, listed: family, file: familyFile() },
    opening);
  if (wanted.length === 0) {
    open();
    return;
  }
  const list = $('project-ask-list');
  list.replaceChildren(...wanted.map((w, i) => {
    const li = document.createElement('li');
    const what = document.createElement('span');
    what.className = 'what';
    const path = document.createElement('span');
    path.className = 'path';
    path.textContent = w.family || w.path;
    const unlisted = () => what.replaceChildren('This project converts the installed family ', path,
      ', which this browser does not list: choose its font file');
    if (w.family && w.looking) {
      what.append('This project converts the installed family ', path,
        ': looking for it among the installed fonts\u2026 or choose its font file');
      w.unlisted = unlisted;
      w.item = li;
    } else if (w.family) unlisted();
    else if (w.glyphSource) what.append(`Its glyph setting on line ${w.line} draws from `, path, ': choose that file');
    else what.append('This project converts ', path, ': choose that file');
    const input = document.createElement('input');
    input.type = 'file';
    input.id = `project-ask-${i}`;
    input.accept = $('font-file').accept;
    const button = document.createElement('label');
    button.className = 'button';
    button.htmlFor = input.id;
    button.textContent = w.family ? 'Choose its font file\u2026' : `Choose ${baseName(w.path)}\u2026`;
    const chosen = document.createElement('span');
    chosen.className = 'chosen';
    input.addEventListener('change', () => {
      const picked = input.files[0];
      if (!picked) return;
      if (w.family) w.file = picked;
      else given.set(w.path, { file: picked });
      chosen.textContent = `${picked.name} chosen`;
      w.chosen = true;
      if (wanted.every((x) => x.chosen) && opening === projectOpening) {
        $('project-ask').hidden = true;
        open();
      }
    });
    li.append(what, input, button, chosen);
    return li;
  }));
  $('project-ask-title').textContent = `${file.name} names ${wanted.length === 1 ? 'a file' : 'files'} this page cannot reach.`;
  $('project-ask').hidden = false;
  setStatus(`Choose the ${wanted.length === 1 ? 'file' : 'files'} ${file.name} names, or Cancel.`);
  list.querySelector('input').focus();
  if (!lookup) return;
  const found = await lookup;
  const asked = wanted.find((w) => w.family);
  if (opening !== projectOpening || !asked || asked.chosen) return;
  if (!found) {
    asked.unlisted();
    return;
  }
  // Listed after all: the family is the font, and its question goes.
  family = found;
  asked.chosen = true;
  const hadFocus = asked.item.contains(document.activeElement);
  asked.item.remove();
  // The questions left keep their numbers in order.
  [...list.querySelectorAll('li')].forEach((li, i) => {
    li.querySelector('input').id = `project-ask-${i}`;
    li.querySelector('label').htmlFor = `project-ask-${i}`;
  });
  if (wanted.every((x) => x.chosen)) {
    $('project-ask').hidden = true;
    open();
  } else if (hadFocus) {
    list.querySelector('input').focus();
  }
}

// given: the bytes for each file the project names (by its path as written);
// family: the family it names, { name, listed (as the browser lists it, or
// null), file (chosen for it when not listed) }.
async function finishProjectOpening(name, text, given, family, opening) {
  const files = {};
  for (const [path, g] of given) {
    files[path] = g.bytes || (g.font ? await g.font.bytes() : new Uint8Array(await g.file.arrayBuffer()));
  }
  if (opening !== projectOpening) return;
  let opened;
  try {
    opened = converter.openProject(text, { fileName: name, files });
  } catch (e) {
    refuseProject(e.message);
    return;
  }
  // Nothing has changed so far; from here the project's settings are the page's.
  if (project) project.file.dispose();
  project = { file: opened, name, choices: new Map() };
  const s = opened.settings;
  applySettings({ ...s, sampleText: $('sample-text').value, zoom: Number($('display-zoom').value) });
  // Its range holds a program's characters already.
  program = null;
  showProgram();
  for (const path of given.keys()) {
    if (path !== s.fontFile) glyphFonts[path] = files[path];
  }
  showGlyphFonts();
  keepGlyphFonts();
  showConflicts([]);
  // The table before is not the project's.
  clearResult();
  if (s.fontFile) {
    const g = given.get(s.fontFile);
    if (g.file) chooseFile(g.file, { fontFile: s.fontFile }, { keepSize: true });
    else fontChosen();
  } else if (family.listed) {
    $('installed-font').value = family.listed;
    await chooseFamily();
    if (font) font.ref = { font: family.name };
  } else if (family.file) {
    chooseFile(family.file, { font: family.name }, { keepSize: true });
  }
  saveSettings();
  showSettingMessages();
  showProject();
  setStatus(`Opened ${name}. Convert applies its fixed glyphs.`, 'ok');
  // After the question about its files, the next step is Convert.
  keepFocus($('convert'));
}

// The project's text with the table's edits taken as its fixes, as
// --take-edits takes an edited include file.
async function projectWithEdits(options) {
  const bytes = await font.bytes();
  const edits = outputBytes();
  const files = { ...glyphFonts };
  if (font.ref.fontFile) files[font.ref.fontFile] = bytes;
  const taking = project ? project.file
    : converter.openProject(converter.saveProject(options, font.ref), { fileName: 'project.fcproj', files });
  try {
    taking.takeEdits(bytes, { ...options, ...projectOptions(), fileName: font.fileName }, edits);
    return taking.save({ ...options, dropFixes: droppedFixes() }, font.ref);
  } finally {
    if (!project) taking.dispose();
  }
}

async function saveProject() {
  if (!font || busy || !converter) return;
  saveSettings();
  const options = conversionSettings();
  let withEdits = tableEdited();
  // Edits that are no fixes of this table (typed text it does not read as,
  // settings changed since) are said, and the project is saved without them.
  let notTaken = '';
  let text = null;
  try {
    if (withEdits) {
      try {
        text = await projectWithEdits(options);
      } catch (e) {
        if (e.kind === 'usage') throw e;
        notTaken = e.message;
        withEdits = false;
      }
    }
    if (text === null) text = project ? project.file.save({ ...options, dropFixes: droppedFixes() }, font.ref)
      : converter.saveProject(options, font.ref);
  } catch (e) {
    setStatus(e.message, 'error');
    if (e.kind === 'usage') {
      showSettingMessages();
      refusedStatus = true;
    }
    return;
  }
  const name = project ? project.name : `${result ? result.tableName : baseName(font.fileName).replace(/\.[^.]*$/, '')}.fcproj`;
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  const where = font.ref.fontFile && !/^([\\/]|[A-Za-z]:)/.test(font.ref.fontFile)
    ? `: it reads ${font.ref.fontFile} from its own folder, so keep the two together` : '';
  if (withEdits) {
    editsKept = true;
    if (project) showProject();
  }
  if (notTaken) setStatus(`Saved ${name}${where}, without your edits to the table: ${notTaken}`, 'error');
  else setStatus(`Saved ${name}${where}${withEdits ? ', with your edits as its fixes' : ''}.`, 'ok');
  // For scripts that drive the page: one more project saved.
  document.body.dataset.projectSaves = String(Number(document.body.dataset.projectSaves || 0) + 1);
}

function closeProject() {
  if (!project || busy) return;
  project.file.dispose();
  project = null;
  showConflicts([]);
  showProject();
  setStatus('The project is closed; the settings stay as they are.');
  // Close project is hidden now: the focus goes to Open project.
  keepFocus($('project-file'));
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
    // Every problem, those the list leaves to its last line too.
    const errors = checked.problems.filter((p) => p.kind === 'error').length + (checked.moreProblems || 0);
    head.append(`${errors.toLocaleString('en')} ${errors === 1 ? 'problem' : 'problems'}`);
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

function isProjectFile(file) {
  return /\.fcproj$/i.test(file.name);
}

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
    if (isProjectFile(file)) {
      openProjectFile(file);
      return;
    }
    // The check zone reads include files; the glyph box takes glyph fonts; a
    // BASIC program gives the range; elsewhere the file's name decides.
    if ($('check-drop').contains(e.target)) {
      checkFile(file);
    } else if (e.target.closest && e.target.closest('.glyph-sources')) {
      addGlyphFonts(e.dataTransfer.files);
    } else if (!$('font-drop').contains(e.target) && /\.bas$/i.test(file.name)) {
      takeProgram(file);
    } else if (!$('font-drop').contains(e.target) && isIncludeFile(file)) {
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
    // Emptied, so that the same file chosen again (rebuilt meanwhile) is a change too.
    e.target.value = '';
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
  for (const id of [...settingControls(), 'display-zoom']) $(id).addEventListener('change', saveSettings);
  // A typed setting is read again as it is typed, a chosen one when chosen,
  // and the font measured again for it; Enter in a one-line box converts.
  for (const e of settingEntries()) {
    for (const id of e.controls) {
      const box = $(id);
      const typed = e.kind !== 'flag' && box.tagName !== 'SELECT';
      if (e.kind !== 'flag') box.addEventListener(typed ? 'input' : 'change', showSettingMessages);
      box.addEventListener(typed ? 'input' : 'change', scheduleFontCheck);
      if (typed && box.tagName === 'INPUT') {
        box.addEventListener('keydown', (event) => {
          if (event.key === 'Enter') convert(event);
        });
      }
    }
  }
  $('program-file').addEventListener('change', async () => {
    const file = $('program-file').files[0];
    if (!file) return;
    $('program-file').value = '';
    await takeProgram(file);
  });
  $('program-clear').addEventListener('click', () => {
    program = null;
    showProgram();
    showSettingMessages();
    showStale();
  });
  $('range').addEventListener('input', showProgram);
  $('glyph-fonts').addEventListener('change', async () => {
    await addGlyphFonts($('glyph-fonts').files);
    $('glyph-fonts').value = '';
  });
  $('glyphs').addEventListener('input', showGlyphFonts);
  $('glyphs').addEventListener('change', keepGlyphFonts);
  $('project-file').addEventListener('change', (e) => {
    if (e.target.files[0]) openProjectFile(e.target.files[0]);
    e.target.value = '';
  });
  $('save-project').addEventListener('click', saveProject);
  $('close-project').addEventListener('click', closeProject);
  $('project-ask-cancel').addEventListener('click', () => cancelProjectOpening('Nothing opened: the page is as it was.'));
  $('keep-all-fixes').addEventListener('click', () => chooseAllFixes('keep'));
  $('drop-all-fixes').addEventListener('click', () => chooseAllFixes('drop'));
  $('convert').addEventListener('click', convert);
  $('download').addEventListener('click', download);
  $('copy').addEventListener('click', copy);
  $('save-picture').addEventListener('click', savePicture);
  let timer = 0;
  $('output').addEventListener('input', () => {
    if (!result) return;
    edited = true;
    editsKept = false;
    showOutputInfo();
    // The preview and the glyph editor follow the text as it is edited, a
    // moment after typing stops.
    clearTimeout(timer);
    timer = setTimeout(() => {
      if (!result || !edited) return;
      const bytes = outputBytes();
      drawPictures(bytes, $('output-problems'));
      editTable(bytes, result.codePage, { keep: true });
    }, 300);
  });
  $('sample-text').addEventListener('input', () => {
    drawDisplay();
    saveSettings();
  });
  $('display-zoom').addEventListener('change', drawDisplay);
  $('codepage').addEventListener('change', showSampleLacking);
  // A table the boxes as they stand did not make cannot be copied or downloaded.
  for (const type of ['input', 'change']) $('settings-title').closest('.panel').addEventListener(type, showStale);
  setupDrops();
}

async function start() {
  // The offline copy first: a person who goes offline right after the first
  // load still has one.
  keepOffline();
  try {
    converter = await createConverter();
  } catch (e) {
    setStatus(`The converter could not be loaded: ${e.message}`, 'error');
    return;
  }
  fillChoices();
  applySettings(storedSettings());
  wire();
  setupGlyphEditor(converter, glyphsEdited);
  // Leaving the page drops the table's edits: the browser asks first.
  window.addEventListener('beforeunload', (e) => {
    if (!editsAtStake()) return;
    e.preventDefault();
    e.returnValue = '';
  });
  showFont();
  showSettingMessages();
  showGlyphFonts();
  await restoreGlyphFonts();
  showSettingMessages();
  showSampleLacking();
  setStatus('Ready. Choose a font file or an installed font.');
  // For scripts that drive the page: ready, this many ms after navigation began.
  document.body.dataset.ready = String(Math.round(performance.now()));
  // Once the page is drawn and idle, not while it loads.
  whenIdle(warmUp);
}

// ---- warming up ----
//
// The first Convert of a page pays, once, for what the browser does the first
// time a piece of code runs: each of the module's functions is compiled when
// it is first called, the page's own functions start out interpreted, and the
// first canvas and the first number formatted in a locale set up their
// machinery. A two-glyph bitmap font goes once through every step a Convert
// takes (the run glyph by glyph, the grid, the text, the check, the preview
// and display pictures), into a canvas no one sees, while the page is idle
// after loading: that time is then off the person's first Convert.
const WARM_UP_FONT = `STARTFONT 2.1
FONT -FontConverter-Warm-Medium-R-Normal--8-60-96-96-P-50-ISO10646-1
SIZE 6 96 96
FONTBOUNDINGBOX 5 8 0 -1
STARTPROPERTIES 3
FAMILY_NAME "Warm"
FONT_ASCENT 7
FONT_DESCENT 1
ENDPROPERTIES
CHARS 2
STARTCHAR space
ENCODING 32
SWIDTH 500 0
DWIDTH 4 0
BBX 1 1 0 0
BITMAP
00
ENDCHAR
STARTCHAR A
ENCODING 65
SWIDTH 625 0
DWIDTH 5 0
BBX 5 7 0 0
BITMAP
20
50
88
F8
88
88
88
ENDCHAR
ENDFONT
`;

// The steps, one an idle moment: none holds up a click for long.
function warmUp() {
  if (!converter) return;
  const started = performance.now();
  const canvas = document.createElement('canvas');
  const fontBytes = new TextEncoder().encode(WARM_UP_FONT);
  let run = null;
  let state = null;
  let bytes = null;
  const steps = [
    // Every code a table takes, as the person's range may.
    () => {
      run = converter.conversion();
      state = run.begin(fontBytes, { size: '8px', range: '32 - 255', fileName: 'warm.bdf' });
    },
    () => {
      while (!state.done) {
        state = run.step(Math.ceil(state.count / PROGRESS_FRAMES));
        drawGrid(run.grid(), canvas);
      }
      bytes = run.result().bytes;
    },
    () => {
      converter.decodeText(bytes, 1252);
      converter.encodeText('Warm', 1252);
      converter.check(bytes, { codePage: 1252 });
    },
    () => putPicture(canvas, converter.preview(bytes)),
    () => {
      putPicture(canvas, converter.displayText(bytes, converter.defaults.sampleText, { magnification: 2 }));
      (1234).toLocaleString('en');
    },
  ];
  const next = () => {
    // A Convert begun meanwhile does all this itself.
    if (busy || steps.length === 0) {
      if (run) run.dispose();
      // For scripts that drive the page: the warm-up has ended, this many ms after it began.
      document.body.dataset.warm = String(Math.round(performance.now() - started));
      return;
    }
    try {
      steps.shift()();
    } catch {
      // Nothing the person asked for depends on it.
      steps.length = 0;
    }
    whenIdle(next);
  };
  next();
}

function whenIdle(f) {
  if ('requestIdleCallback' in window) requestIdleCallback(f, { timeout: 1000 });
  else setTimeout(f, 50);
}

// The service worker keeps this build's files, so that a reload works
// without the network. Browsers offer it on https and on localhost only.
async function keepOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  try {
    await navigator.serviceWorker.register('sw.js');
    await navigator.serviceWorker.ready;
    $('offline-note').hidden = false;
    document.body.dataset.offline = 'kept';
  } catch {
    // No offline copy yet (the network went before the worker came, storage
    // refused, a private window): the page works online, and tries again
    // once the network is back.
    window.addEventListener('online', keepOffline, { once: true });
  }
}

start();
