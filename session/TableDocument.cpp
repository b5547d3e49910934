/*
 * Holds a table's text as lines and keeps a linear undo history over them. Edit turns the
 * requested changes into a step holding both the removed and the added lines, and Undo and Redo
 * replay such steps; all three go through Make, which alters the lines, raises the revision and
 * tells the listeners. Reset replaces lines and history together. The position in the history is
 * compared with the clean position to tell whether the text is edited, and the revision decides
 * when the cached text and decoded table are rebuilt.
 */
#include "session/TableDocument.h"

#include "writer/Writer.h"

#include <algorithm>

namespace fc {

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    for (const std::string_view line : TextLines(text)) lines.emplace_back(line);
    return lines;
}

int TableDocument::Listen(Listener listener)
{
    // Numbers only count up, so one given back through Unlisten is not handed to a later listener.
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void TableDocument::Unlisten(int id)
{
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void TableDocument::Changed(const Event& event)
{
    // A listener may stop listening while it hears: a copy is told.
    const auto listeners = listeners_;
    // A listener removed during this round is still told this once; one added during it hears from
    // the next change on.
    for (const auto& l : listeners)
        if (l.second) l.second(event);
}

void TableDocument::Reset(std::vector<std::string> lines, int codePage, TableOrigin origin)
{
    lines_ = std::move(lines);
    codePage_ = codePage;
    origin_ = std::move(origin);
    history_.clear();
    at_ = 0;
    clean_ = 0;
    lastTyped_ = false;
    ++generation_;
    ++revision_;
    Changed({Change::Reset, {}, nullptr});
}

void TableDocument::Clear(int codePage)
{
    Reset({}, codePage, {});
}

std::string TableDocument::Text() const
{
    return JoinCrLf(lines_);
}

std::shared_ptr<const std::string> TableDocument::SharedText() const
{
    // Pointers handed out earlier keep their old text alive; only the cache lets go of it.
    if (cache_.revision != revision_) cache_ = {revision_, nullptr, nullptr};
    if (!cache_.text) cache_.text = std::make_shared<const std::string>(Text());
    return cache_.text;
}

std::shared_ptr<const DecodedTable> TableDocument::Table() const
{
    // Must come before the look at cache_.table: it empties a cache of an older revision, table
    // included.
    const std::shared_ptr<const std::string> text = SharedText();
    if (!cache_.table) cache_.table = std::make_shared<const DecodedTable>(ReadIncludeFile(*text));
    return cache_.table;
}

bool TableDocument::HasText() const
{
    return std::any_of(lines_.begin(), lines_.end(), [](const std::string& line) {
        return line.find_first_not_of(" \t\r\n\f\v") != std::string::npos;
    });
}

bool TableDocument::Edit(std::vector<LineChange> changes, const void* source, bool typing)
{
    // Counted in the lines before, from the first line down: made from the
    // last change up, each finds its lines where it says.
    std::sort(changes.begin(), changes.end(),
              [](const LineChange& a, const LineChange& b) { return a.first < b.first; });
    Step step;
    const int count = static_cast<int>(lines_.size());
    int end = 0;  // changes never overlap
    for (LineChange& c : changes) {
        // Bounds that overlap or overrun are cut to fit. With 5 lines, a change at 1 removing 2
        // sets end to 3; a next one at 2 removing 9 then becomes first 3, removed 2.
        const int first = std::clamp(c.first, end, count);
        const int removed = std::clamp(c.removed, 0, count - first);
        end = first + removed;
        std::vector<std::string> gone(lines_.begin() + first, lines_.begin() + end);
        if (gone == c.lines) continue;
        step.push_back({first, std::move(gone), std::move(c.lines)});
    }
    if (step.empty()) return false;

    // Typing on one line after typing on it: the same step grows.
    const bool oneLine = step.size() == 1 && step[0].removed.size() == 1 && step[0].added.size() == 1;
    // A step that ends at the clean state must not grow: at_ would stay equal to clean_, and
    // Edited() would deny the new typing.
    if (typing && oneLine && lastTyped_ && at_ == history_.size() && at_ > 0 && clean_ != at_) {
        Step& last = history_[at_ - 1];
        if (last.size() == 1 && last[0].first == step[0].first && last[0].added.size() == 1) {
            Make(step, false, source, false, false);
            // The step keeps its first removed line: "a" typed to "ab" and then "abc" undoes
            // straight to "a".
            last[0].added = step[0].added;
            return true;
        }
    }
    history_.resize(at_);
    // The clean state was one undone before: no step leads back to it now.
    if (clean_ && *clean_ > at_) clean_.reset();
    history_.push_back(step);
    ++at_;
    lastTyped_ = typing && oneLine;
    // The history is already up to date here, so listeners asking CanUndo() or Edited() get the
    // new answers.
    Make(step, false, source, false, false);
    return true;
}

bool TableDocument::Undo()
{
    if (!CanUndo()) return false;
    --at_;
    lastTyped_ = false;
    Make(history_[at_], true, nullptr, true, false);
    return true;
}

bool TableDocument::Redo()
{
    if (!CanRedo()) return false;
    lastTyped_ = false;
    Make(history_[at_++], false, nullptr, false, true);
    return true;
}

void TableDocument::Make(const Step& step, bool backwards, const void* source, bool undo, bool redo)
{
    // The event counts each change in the lines before the whole step, as
    // the step's own changes are; backwards, those are the lines after it.
    Event event{Change::Edit, {}, source, undo, redo};
    int moved = 0;
    for (const Replaced& r : step) {
        LineChange c;
        if (!backwards) {
            c.first = r.first;
            c.removed = static_cast<int>(r.removed.size());
            c.lines = r.added;
        } else {
            // If a step turned 1 line at 2 into 3, its next change at 5 now stands at 7.
            c.first = r.first + moved;
            c.removed = static_cast<int>(r.added.size());
            c.lines = r.removed;
        }
        moved += static_cast<int>(r.added.size()) - static_cast<int>(r.removed.size());
        event.changes.push_back(std::move(c));
    }
    for (auto c = event.changes.rbegin(); c != event.changes.rend(); ++c) {
        const auto first = lines_.begin() + c->first;
        lines_.erase(first, first + c->removed);
        // begin() is taken afresh because the erase invalidated `first`.
        lines_.insert(lines_.begin() + c->first, c->lines.begin(), c->lines.end());
    }
    ++revision_;
    Changed(event);
}

void TableDocument::MarkSaved(const std::string& path)
{
    // The history stays, so undoing past a save counts as an edit again.
    clean_ = at_;
    lastTyped_ = false;
    if (origin_.kind == TableOrigin::Kind::File) origin_.path = path;
    Changed({Change::Saved, {}, nullptr});
}

}  // namespace fc
