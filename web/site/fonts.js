// The font the page converts: a chosen file, read at once and again at each
// Convert, and the size list it offers.
import { page, hooks, $, setList, errorItem, setStatus } from './state.js';
import { showSettingMessages, scheduleFontCheck } from './settings.js';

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

// The face list: a collection's faces by name; a face the new file does not
// hold leaves the box (a project's face stays, for the converter to judge).
function showFaces(faces, keep = false) {
  const names = faces.length > 1 ? faces.map((f) => f.name) : [];
  $('face-list').replaceChildren(...names.map((value) => Object.assign(document.createElement('option'), { value })));
  const typed = $('face').value.trim().toLowerCase();
  if (!keep && typed && !names.some((n) => n.toLowerCase() === typed) && !(/^\d+$/.test(typed) && Number(typed) < faces.length)) {
    $('face').value = '';
    showSettingMessages();
  }
}

// keepSize: the size box stays as it is (a project's size, as the command
// line converts it). The file is read at once: one that is no font is said
// so now, not at Convert (the message, or '' when it is a font).
async function listSizesOf(file, keepSize = false) {
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const sizes = page.converter.fontSizes(bytes, file.name);
    showSizes(sizes.scalable && !sizes.gridEm ? [] : sizes.pixels, keepSize);
    showFaces(page.converter.fontFaces(bytes, file.name), keepSize);
    return '';
  } catch (e) {
    showSizes([]);
    showFaces([]);
    return e.message || `${file.name} could not be read as a font`;
  }
}

// The font's bytes are read once, when first asked for.
export function remembered(read) {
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
export async function chooseFile(file, ref = { fontFile: file.name }, { keepSize = false } = {}) {
  const chosen = {
    id: ++page.fontsChosen,
    fileName: file.name,
    label: file.name,
    file,
    bytes: remembered(async () => new Uint8Array(await file.arrayBuffer())),
    ref,
    tableFamily: ref.font || '',
  };
  page.font = chosen;
  $('installed-font').value = '';
  $('installed-face').replaceChildren();
  $('installed-face').disabled = true;
  // The table of the font before is not this one's.
  hooks.clearResult();
  fontChosen();
  const refused = await listSizesOf(file, keepSize);
  if (refused && page.font === chosen) refuseFont(chosen, refused);
}

// A chosen file that is no font (or one damaged past reading): said at once,
// and it is not the page's font.
export function refuseFont(refused, message) {
  if (page.font !== refused) return;
  page.font = null;
  page.fontVerdict = null;
  hooks.clearResult();
  showFont();
  $('font-name').textContent = `none: ${refused.fileName} is not a font this page can read`;
  setList($('setting-errors'), [message], errorItem);
  setStatus(message, 'error');
  document.body.dataset.fontRefusals = String(Number(document.body.dataset.fontRefusals || 0) + 1);
}

// The font's bytes as Convert reads them: a chosen file read anew.
export async function bytesForConvert(f) {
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

export function showFont() {
  $('font-name').textContent = page.font ? page.font.label : 'none chosen yet';
  $('convert').disabled = !page.font || page.busy || !page.converter;
  // A project names its font: none chosen, none to name.
  $('save-project').disabled = !page.font || page.busy || !page.converter;
}

export function fontChosen() {
  showFont();
  // The status no longer asks for a font, nor speaks of the font before (a
  // setting an earlier Convert refused keeps its message).
  if (!page.busy && !page.refusedStatus && !$('status').classList.contains('ok')) setStatus(`Ready to convert ${page.font.label}.`);
  page.fontVerdict = null;
  showSettingMessages();
  scheduleFontCheck();
}
