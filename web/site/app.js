// The page: settings, a font (file or installed), the conversion watched glyph
// by glyph on an enlarged grid, the include text with Copy and Download, its
// preview, and reading an include file back. All converting is done by
// converter.js, the module scripts use too. This module wires the page's
// controls to the modules that do each job, and starts it.
import { createConverter } from './converter.js';
import { editTable, setupGlyphEditor } from './editor.js';
import { page, hooks, $, setStatus, PROGRESS_FRAMES } from './state.js';
import { settingControls, saveSettings, settingEntries, showSettingMessages, scheduleFontCheck, fillChoices, applySettings, storedSettings } from './settings.js';
import { withGlyphHint, glyphFontsFor, addGlyphFonts, takeProgram, showProgram, showGlyphFonts, keepGlyphFonts, restoreGlyphFonts } from './glyph-files.js';
import { refuseFont, chooseFile, showFont } from './fonts.js';
import { loadInstalledFonts, chooseFamily, chooseFace } from './faces.js';
import { chooseAllFixes } from './projects.js';
import { clearResult, convert, showStale, download, copy, savePicture, showOutputInfo, outputBytes, drawPictures, drawDisplay, showSampleLacking, glyphsEdited, editsAtStake, drawGrid, putPicture } from './conversion.js';
import { openProjectFile, saveProject, closeProject, cancelProjectOpening } from './opening.js';
import { checkFile } from './include-check.js';

// The calls that go up from the modules below.
Object.assign(hooks, { withGlyphHint, glyphFontsFor, refuseFont, showStale, clearResult });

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
    if (!file || page.busy) return;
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
    page.program = null;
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
    if (!page.result) return;
    page.edited = true;
    page.editsKept = false;
    showOutputInfo();
    // The preview and the glyph editor follow the text as it is edited, a
    // moment after typing stops.
    clearTimeout(timer);
    timer = setTimeout(() => {
      if (!page.result || !page.edited) return;
      const bytes = outputBytes();
      drawPictures(bytes, $('output-problems'));
      editTable(bytes, page.result.codePage, { keep: true });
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
    page.converter = await createConverter();
  } catch (e) {
    setStatus(`The converter could not be loaded: ${e.message}`, 'error');
    return;
  }
  fillChoices();
  applySettings(storedSettings());
  wire();
  setupGlyphEditor(page.converter, glyphsEdited);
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
// first canvas sets up its machinery. A two-glyph bitmap font goes once through every step a Convert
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
  if (!page.converter) return;
  const started = performance.now();
  const canvas = document.createElement('canvas');
  const fontBytes = new TextEncoder().encode(WARM_UP_FONT);
  let run = null;
  let state = null;
  let bytes = null;
  const steps = [
    // Every code a table takes, as the person's range may.
    () => {
      run = page.converter.conversion();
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
      page.converter.decodeText(bytes, 1252);
      page.converter.encodeText('Warm', 1252);
      page.converter.check(bytes, { codePage: 1252 });
    },
    () => putPicture(canvas, page.converter.preview(bytes)),
    () => {
      putPicture(canvas, page.converter.displayText(bytes, page.converter.defaults.sampleText, { magnification: 2 }));
      page.converter.groupedNumber(1234);
    },
  ];
  const next = () => {
    // A Convert begun meanwhile does all this itself.
    if (page.busy || steps.length === 0) {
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
