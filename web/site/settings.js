// The settings' controls, read from the converter's settings schema, their
// messages, the settings kept in this browser, and the chosen font measured
// while the boxes are typed in.
import { page, hooks, $, setList, errorItem, warningItem, setStatus, STORAGE_KEY } from './state.js';

// ---- settings ----

export function fillChoices() {
  const d = page.converter.defaults;
  $('style').replaceChildren(...d.styles.map((s) => new Option(s, s)));
  $('codepage').replaceChildren(...d.codePages.map((cp) =>
    new Option(`${cp} ${d.codePageScripts[cp] || ''}`.trim(), String(cp))));
  $('version').textContent = `version ${page.converter.version}`;
}

// The settings parser's word on the boxes as they stand, as the desktop
// program shows it: each refused setting's message (its box marked), and the
// range dialog's warnings while the range is typed.
// The settings and their controls come from the converter's settings schema
// ({ key, kind, controls, field } each): a text box, a check box, or a
// flag's two radio buttons (the default's first).
export function settingEntries() {
  return page.converter ? page.converter.settingsSchema : [];
}

// Every setting's control ids.
export function settingControls() {
  return settingEntries().flatMap((e) => e.controls);
}

// The box of each field the parser's messages name.
function settingBoxes() {
  return Object.fromEntries(settingEntries().filter((e) => e.field).map((e) => [e.field, e.controls[0]]));
}

export function showSettingMessages() {
  const settings = readSettings();
  const key = fontKey(settings);
  if (page.program) {
    settings.program = page.program.bytes;
    settings.programName = page.program.name;
    if (!settings.range.trim()) delete settings.range;
  }
  const said = page.converter.settings(settings);
  // With a font chosen, a size the font cannot take is refused as well, once
  // it has been measured for these very settings (scheduleFontCheck).
  if (said.ok && page.fontVerdict && page.fontVerdict.key === key) {
    said.errors = [{ field: page.fontVerdict.field, message: page.fontVerdict.error }];
  }
  for (const [field, id] of Object.entries(settingBoxes())) {
    const refused = said.errors.some((e) => e.field === field);
    if (refused) $(id).setAttribute('aria-invalid', 'true');
    else $(id).removeAttribute('aria-invalid');
  }
  setList($('setting-errors'), said.errors.map((e) => hooks.withGlyphHint(e.message)), errorItem);
  setList($('range-warnings'), said.warnings.map((w) => w.message), warningItem);
  // A Convert refused for a setting: its message follows the boxes, and goes
  // once they are corrected.
  if (page.refusedStatus) {
    if (said.errors.length > 0) {
      setStatus(hooks.withGlyphHint(said.errors[0].message), 'error');
      page.refusedStatus = true;
    } else {
      setStatus('Ready to convert.');
      setList($('warnings'), [], warningItem);
    }
  }
}
// ---- the chosen font measured while the boxes are typed in ----

let fontCheckRun = 0;

export function fontKey(settings) {
  return page.font ? JSON.stringify([page.font.id, settings]) : '';
}

// Measures the font a moment after the boxes change (and when a font is
// chosen): reading the font and first drawing its glyphs happen here, while
// the person is still choosing, rather than after Convert.
export function scheduleFontCheck() {
  clearTimeout(page.fontCheckTimer);
  page.fontCheckTimer = setTimeout(checkFont, 200);
}

async function checkFont() {
  if (!page.font || page.busy || !page.converter) return;
  const settings = readSettings();
  const run = ++fontCheckRun;
  let verdict = null;
  try {
    const bytes = await page.font.bytes();
    if (run !== fontCheckRun || page.busy) return;
    if (page.converter.settings(settings).ok) {
      // With the files the glyphs name and the program, as Convert has them.
      const said = page.converter.measure(bytes, { ...conversionSettings(), fileName: page.font.fileName });
      if (!said.ok) verdict = { key: fontKey(settings), error: said.error, field: said.field };
    }
  } catch (e) {
    // The font's own file that cannot be read at all: said now, not at
    // Convert (a glyph line's file that is missing is Convert's to say).
    const own = page.font && e && e.message && e.message.includes(page.font.fileName) && !/^Glyph '/.test(e.message);
    if (run === fontCheckRun && own) {
      hooks.refuseFont(page.font, e.message);
      return;
    }
  }
  if (run !== fontCheckRun) return;
  page.fontVerdict = verdict;
  showSettingMessages();
  // For scripts that drive the page: the font has been measured this many times.
  document.body.dataset.fontChecks = String(Number(document.body.dataset.fontChecks || 0) + 1);
}

export function readSettings() {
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
export function conversionSettings() {
  const s = readSettings();
  s.glyphFonts = hooks.glyphFontsFor(s.glyphs);
  if (page.font && page.font.tableFamily) s.tableFamily = page.font.tableFamily;
  if (page.program) {
    s.program = page.program.bytes;
    s.programName = page.program.name;
    // The range adds its codes to the program's; blank, the program's alone.
    if (!s.range.trim()) delete s.range;
  }
  return s;
}

export function applySettings(s) {
  const d = page.converter.defaults;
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

export function storedSettings() {
  const d = page.converter.defaults;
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

export function saveSettings() {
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
