// What every part of the page shares: its elements by id, the status lines,
// what the page holds now (the converter, the font, the project, the table),
// and the calls that go up to a module above.
export const $ = (id) => document.getElementById(id);

export const STORAGE_KEY = 'font-converter.settings';
// The grid's glyph is drawn in about this many frames, whatever its glyph
// count: long enough to watch, short enough not to wait for.
export const PROGRESS_FRAMES = 60;
const FRAME_MS = 16;
export const glyphFonts = {};   // file name -> bytes, for the glyph settings that name them

// ---- status lines ----

export function setStatus(text, kind = '') {
  page.refusedStatus = false;
  const status = $('status');
  status.textContent = text;
  status.className = 'status' + (kind ? ' ' + kind : '');
}

export function setList(element, items, render) {
  element.replaceChildren(...items.map(render));
  element.hidden = items.length === 0;
}

export function warningItem(text) {
  const li = document.createElement('li');
  li.textContent = text;
  return li;
}

export function errorItem(text) {
  const li = document.createElement('li');
  li.className = 'error';
  li.textContent = text;
  return li;
}

export function problemItem(problem) {
  const li = document.createElement('li');
  li.className = problem.kind;
  const line = document.createElement('span');
  line.className = 'line';
  line.textContent = `line ${problem.line}`;
  li.append(line, (problem.kind === 'warning' ? 'warning: ' : '') + problem.message);
  return li;
}

export const pause = () => new Promise((resolve) => setTimeout(resolve, FRAME_MS));

// A promise kept once the browser has shown what the page holds now: after
// the next frame is drawn (or a moment, in a tab that draws no frames).
export function shown() {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, 100);
    requestAnimationFrame(() => setTimeout(() => { clearTimeout(timer); resolve(); }, 0));
  });
}

export function baseName(path) {
  return path.split(/[\\/]/).pop() || path;
}

// What the page holds now, shared by its modules.
export const page = {
  converter: null,
  font: null, // { fileName, label, bytes(), ref }: ref is how a project names it
  project: null, // the project opened (or saved): { file (a Project), name, choices }
  program: null, // { name, bytes }: the program whose characters the table holds
  result: null, // { bytes, tableName, codePage, text, editedBytes }: editedBytes after glyph edits
  edited: false, // the text box was typed in: it no longer holds result.bytes
  editsKept: false, // the edits since the conversion are in the project saved last
  busy: false,
  localFamilies: null, // family -> [FontData]
  refusedStatus: false, // the status shows a refused setting's message
  fontVerdict: null, // { key, error, field } of a size the font cannot take
  fontCheckTimer: 0,
  fontsChosen: 0,
};

// The few functions a module calls in a module that imports it (the page's
// modules import only downward): app.js sets them as it loads.
export const hooks = {};
