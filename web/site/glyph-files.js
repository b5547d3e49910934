// The files the glyph settings draw from and the program whose characters
// the table holds, kept in this browser between visits.
import { page, hooks, glyphFonts, baseName, $ } from './state.js';
import { showSettingMessages, scheduleFontCheck } from './settings.js';

// ---- glyph sources' files ----

// The font file a glyph setting draws from ("129=icons.ttf:U+F240"), or '',
// as the settings parser reads the setting.
function glyphFileOf(line) {
  return page.converter.glyphFontFile(line);
}

// The files handed over for the glyph settings: each under the name its line
// writes, a folder and all ("/home/ann/icons.ttf"), when the file of that
// name was chosen (a page reaches files by their names alone).
export function glyphFontsFor(lines) {
  const out = { ...glyphFonts };
  for (const line of lines) {
    const file = glyphFileOf(line);
    if (file && !out[file] && glyphFonts[baseName(file)]) out[file] = glyphFonts[baseName(file)];
  }
  return out;
}

// The glyph files chosen, and those the glyph lines name that are not (after
// a reload, say: a page keeps no file between visits).
export function showGlyphFonts() {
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
export async function keepGlyphFonts() {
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

export async function restoreGlyphFonts() {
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

export async function addGlyphFonts(files) {
  for (const file of files) glyphFonts[file.name] = new Uint8Array(await file.arrayBuffer());
  keepGlyphFonts();
  showGlyphFonts();
  showSettingMessages();
  hooks.showStale();
  scheduleFontCheck();
}

export function withGlyphHint(message) {
  if (!/^Glyph '/.test(message) || !/does not exist or is not a file/.test(message)) return message;
  return `${message}: choose the file with Font files for glyphs\u2026`;
}

export async function takeProgram(file) {
  page.program = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
  showProgram();
  showSettingMessages();
  hooks.showStale();
  scheduleFontCheck();
}

// What the table's codes come from: the program's characters, the range's, or both.
export function showProgram() {
  $('program-name').textContent = !page.program ? 'none: the range alone'
    : `${page.program.name}: its characters${$('range').value.trim() ? ' and the range' : ' alone (the range is empty)'}`;
  $('program-clear').hidden = !page.program;
}
