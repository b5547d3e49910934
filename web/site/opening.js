// Opening and saving projects, and the files a project names chosen again.
import { page, $, setList, errorItem, setStatus, glyphFonts, baseName } from './state.js';
import { applySettings, saveSettings, showSettingMessages, conversionSettings } from './settings.js';
import { showProgram, showGlyphFonts, keepGlyphFonts } from './glyph-files.js';
import { chooseFile, fontChosen } from './fonts.js';
import { loadInstalledFonts, chooseFamily } from './faces.js';
import { MAX_PROJECT_BYTES, showConflicts, showProject, projectOptions, droppedFixes } from './projects.js';
import { clearResult, outputBytes, tableEdited } from './conversion.js';

// ---- opening and saving ----

let projectOpening = 0;

function refuseProject(message) {
  $('project-ask').hidden = true;
  setList($('project-problems'), [message], errorItem);
  setStatus('The project was not opened: the page is as it was.', 'error');
  document.body.dataset.projectRefusals = String(Number(document.body.dataset.projectRefusals || 0) + 1);
}

export function cancelProjectOpening(message) {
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
  if (!page.localFamilies && !(await loadInstalledFonts({ remember: false, quiet }))) return null;
  if (page.localFamilies.has(name)) return name;
  const lower = name.toLowerCase();
  return [...page.localFamilies.keys()].find((f) => f.toLowerCase() === lower) || null;
}

export async function openProjectFile(file) {
  if (page.busy || !page.converter) return;
  const opening = ++projectOpening;
  $('project-ask').hidden = true;
  setList($('project-problems'), [], errorItem);
  const text = new Uint8Array(await file.slice(0, MAX_PROJECT_BYTES + 1).arrayBuffer());
  let named;
  try {
    named = page.converter.projectFiles(text, { fileName: file.name });
  } catch (e) {
    refuseProject(e.message);
    return;
  }
  // The files the page holds already: the font chosen under that very
  // name, a glyph source's file given under it.
  const given = new Map();
  const wanted = [];
  for (const f of named.files) {
    if (!f.glyphSource && page.font && page.font.ref && page.font.ref.fontFile === f.path) given.set(f.path, { font: page.font });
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
    if (page.localFamilies || !('queryLocalFonts' in window)) {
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
    opened = page.converter.openProject(text, { fileName: name, files });
  } catch (e) {
    refuseProject(e.message);
    return;
  }
  // Nothing has changed so far; from here the project's settings are the page's.
  if (page.project) page.project.file.dispose();
  page.project = { file: opened, name, choices: new Map() };
  const s = opened.settings;
  applySettings({ ...s, sampleText: $('sample-text').value, zoom: Number($('display-zoom').value) });
  // Its range holds a program's characters already.
  page.program = null;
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
    if (page.font) page.font.ref = { font: family.name };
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
  const bytes = await page.font.bytes();
  const edits = outputBytes();
  const files = { ...glyphFonts };
  if (page.font.ref.fontFile) files[page.font.ref.fontFile] = bytes;
  const taking = page.project ? page.project.file
    : page.converter.openProject(page.converter.saveProject(options, page.font.ref), { fileName: 'project.fcproj', files });
  try {
    taking.takeEdits(bytes, { ...options, ...projectOptions(), fileName: page.font.fileName }, edits);
    return taking.save({ ...options, dropFixes: droppedFixes() }, page.font.ref);
  } finally {
    if (!page.project) taking.dispose();
  }
}

export async function saveProject() {
  if (!page.font || page.busy || !page.converter) return;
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
    if (text === null) text = page.project ? page.project.file.save({ ...options, dropFixes: droppedFixes() }, page.font.ref)
      : page.converter.saveProject(options, page.font.ref);
  } catch (e) {
    setStatus(e.message, 'error');
    if (e.kind === 'usage') {
      showSettingMessages();
      page.refusedStatus = true;
    }
    return;
  }
  const name = page.project ? page.project.name : `${page.result ? page.result.tableName : baseName(page.font.fileName).replace(/\.[^.]*$/, '')}.fcproj`;
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  const where = page.font.ref.fontFile && !/^([\\/]|[A-Za-z]:)/.test(page.font.ref.fontFile)
    ? `: it reads ${page.font.ref.fontFile} from its own folder, so keep the two together` : '';
  if (withEdits) {
    page.editsKept = true;
    if (page.project) showProject();
  }
  if (notTaken) setStatus(`Saved ${name}${where}, without your edits to the table: ${notTaken}`, 'error');
  else setStatus(`Saved ${name}${where}${withEdits ? ', with your edits as its fixes' : ''}.`, 'ok');
  // For scripts that drive the page: one more project saved.
  document.body.dataset.projectSaves = String(Number(document.body.dataset.projectSaves || 0) + 1);
}

export function closeProject() {
  if (!page.project || page.busy) return;
  page.project.file.dispose();
  page.project = null;
  showConflicts([]);
  showProject();
  setStatus('The project is closed; the settings stay as they are.');
  // Close project is hidden now: the focus goes to Open project.
  keepFocus($('project-file'));
}
