// Reading an include file back: its problems and its preview.
import { page, $, setList, errorItem, problemItem } from './state.js';
import { putPicture } from './conversion.js';

// ---- checking an include file ----

export async function checkFile(file) {
  // Never more than one byte past the reader's limit: a larger file is
  // refused unread, as --check refuses it.
  const bytes = new Uint8Array(await file.slice(0, page.converter.defaults.maxIncludeFileBytes + 1).arrayBuffer());
  const box = $('check-result');
  const head = document.createElement('p');
  const name = document.createElement('span');
  name.className = 'file';
  name.textContent = `${file.name}:`;
  head.append(name, ' ');
  let checked;
  try {
    checked = page.converter.check(bytes, { codePage: Number($('codepage').value), fileName: file.name });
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
    head.append(`${page.converter.groupedNumber(errors)} ${errors === 1 ? 'problem' : 'problems'}`);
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
  const picture = page.converter.preview(bytes);
  putPicture($('check-preview'), picture);
  $('check-picture').hidden = !picture;
}
