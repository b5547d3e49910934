// Converting: the run watched glyph by glyph on the grid, the include text,
// Copy and Download, the glyph edits, and the preview and display pictures.
import { editTable } from './editor.js';
import { page, $, setStatus, setList, warningItem, PROGRESS_FRAMES, pause, shown, glyphFonts, problemItem } from './state.js';
import { settingControls, saveSettings, readSettings, conversionSettings, fontKey, showSettingMessages } from './settings.js';
import { withGlyphHint } from './glyph-files.js';
import { showFont, bytesForConvert } from './fonts.js';
import { projectOptions, showConflicts, conversionDone, conflictStatus } from './projects.js';

// ---- converting ----

const GRID_COLORS = ['#ffffff', '#000000', getComputedStyle(document.documentElement).getPropertyValue('--unscanned').trim() || '#d4d0c8'];

export function drawGrid(grid, canvas = $('grid')) {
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

function setBusy(on) {
  page.busy = on;
  for (const id of ['convert', 'font-file', 'installed-fonts-button', 'installed-font', 'installed-face',
    ...settingControls(), 'glyph-fonts', 'program-file', 'project-file', 'save-project',
    'close-project', 'keep-all-fixes', 'drop-all-fixes']) {
    const el = $(id);
    if (id === 'installed-font' || id === 'installed-face') el.disabled = on || !page.localFamilies || el.options.length === 0;
    else el.disabled = on;
  }
  if (!on) showFont();
}

export async function convert(event) {
  if (!page.font || page.busy) return;
  if (editsAtStake() && !window.confirm('Discard your changes to the table? Save project keeps glyph edits as fixes.')) {
    setStatus('Not converted: your changes to the table are kept.');
    return;
  }
  // The time the status gives is all the person waits: from the click (or
  // the Enter key) until the frame that shows the table, its check and its
  // pictures has been drawn.
  const started = event && event.timeStamp > 0 ? Math.min(event.timeStamp, performance.now()) : performance.now();
  clearTimeout(page.fontCheckTimer);
  saveSettings();
  const settings = readSettings();
  const focused = document.activeElement;
  setBusy(true);
  setStatus('Working\u2026');
  setList($('warnings'), [], warningItem);
  const run = page.converter.conversion();
  let converted = null;
  try {
    const bytes = await bytesForConvert(page.font);
    let state = run.begin(bytes, { ...conversionSettings(), ...projectOptions(), fileName: page.font.fileName });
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
    if (e.field) page.fontVerdict = { key: fontKey(settings), error: e.message, field: e.field };
    if (e.kind === 'usage' || e.field) showSettingMessages();
    page.refusedStatus = e.kind === 'usage' || !!e.field;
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
  return JSON.stringify([page.font && page.font.id, readSettings(), page.program && page.program.name, Object.keys(glyphFonts)]);
}

export function showStale() {
  if (!page.result) return;
  const stale = settingsKey() !== page.result.made;
  $('copy').disabled = stale;
  $('download').disabled = stale;
  showOutputInfo();
}

function showResult(converted, codePage, budget) {
  page.result = {
    bytes: converted.bytes, tableName: converted.tableName, codePage, flashBytes: converted.flashBytes,
    budget: budget && budget.trim() ? budget.trim() : '', made: settingsKey(),
  };
  page.edited = false;
  page.editsKept = false;
  $('output').value = page.converter.decodeText(converted.bytes, codePage);
  editTable(converted.bytes, codePage);
  $('copy').disabled = false;
  $('download').disabled = false;
  showOutputInfo();
  drawPictures(converted.bytes, $('output-problems'));
}

export function clearResult() {
  page.result = null;
  page.edited = false;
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
export function outputBytes() {
  if (!page.result) return new Uint8Array();
  if (!page.edited) return page.result.editedBytes || page.result.bytes;
  return page.converter.encodeText($('output').value.replace(/\r?\n/g, '\r\n'), page.result.codePage);
}

export function showOutputInfo() {
  if (!page.result) return;
  const size = outputBytes().length;
  // The table's size in flash, against the budget when one is set.
  const flash = page.result.flashBytes === undefined ? ''
    : ` \u00b7 ${page.converter.groupedNumber(page.result.flashBytes)}${page.result.budget ? ` of ${groupedNumber(page.result.budget)}` : ''} bytes in flash`;
  const stale = settingsKey() !== page.result.made;
  $('output-info').textContent = `${fileName()} \u00b7 ${page.converter.groupedNumber(size)} bytes \u00b7 Windows-${page.result.codePage}, CR LF` +
    flash + (tableEdited() ? ' \u00b7 edited' : '') + (stale ? ' \u00b7 made with other settings: Convert again to copy or download' : '');
}

// A number as the page writes sizes ("2,000"); any other text as it is.
function groupedNumber(text) {
  return /^\d+$/.test(text) ? page.converter.groupedNumber(text) : text;
}

// Whether the table was edited (typed in, or its glyphs) since it was converted.
export function tableEdited() {
  return !!page.result && (page.edited || !!page.result.editedBytes);
}

// Edits a Convert (or leaving the page) would drop: none once Save project took them.
export function editsAtStake() {
  return tableEdited() && !page.editsKept;
}

// After a glyph edit: the table's new bytes are the text box's and the preview's.
export function glyphsEdited(bytes) {
  if (!page.result) return;
  page.result.editedBytes = bytes;
  page.edited = false;
  page.editsKept = false;
  $('output').value = page.converter.decodeText(bytes, page.result.codePage);
  showOutputInfo();
  drawPictures(bytes, $('output-problems'));
}

function fileName() {
  // A table name is a file name here; only what no file system takes is replaced.
  return `${page.result.tableName.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_')}.inc`;
}

export function download() {
  if (!page.result) return;
  const blob = new Blob([outputBytes()], { type: 'application/octet-stream' });
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = fileName();
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

export async function copy() {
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

export function putPicture(canvas, picture) {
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

export function drawPictures(bytes, problemList) {
  previewBytes = bytes;
  const checked = page.converter.check(bytes, { codePage: currentCodePage() });
  setList(problemList, checked.problems, problemItem);
  const sheet = page.converter.preview(bytes);
  putPicture($('preview-sheet'), sheet);
  $('preview-empty').hidden = !!sheet;
  $('save-picture').disabled = !sheet;
  drawDisplay();
}

export function drawDisplay() {
  showSampleLacking();
  if (!previewBytes) return;
  const zoom = Number($('display-zoom').value) || 2;
  putPicture($('display'), page.converter.displayText(previewBytes, $('sample-text').value, {
    codePage: currentCodePage(), magnification: zoom, frameWidth: 128, frameHeight: 64,
  }));
}

// The display text's characters the code page lacks: the display shows each
// as "?", and says so.
export function showSampleLacking() {
  const codePage = currentCodePage();
  const lacking = [...new Set([...$('sample-text').value])]
    .filter((c) => c !== '?' && c >= ' ' && page.converter.encodeText(c, codePage)[0] === 0x3f);
  const note = $('display-note');
  note.textContent = lacking.length === 0 ? ''
    : `Not in code page ${codePage}, shown as ?: ${lacking.slice(0, 12).join(' ')}${lacking.length > 12 ? ' \u2026' : ''}`;
  note.hidden = lacking.length === 0;
}

function currentCodePage() {
  return page.result ? page.result.codePage : Number($('codepage').value);
}

export function savePicture() {
  $('preview-sheet').toBlob((blob) => {
    if (!blob) return;
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = page.result ? fileName().replace(/\.inc$/, '.png') : 'preview.png';
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }, 'image/png');
}
