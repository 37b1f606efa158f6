#pragma once
// What the pages tell the window about the user's edits, for the edit history and the change
// marks. Every change a user makes through a page happens between BeginEdit and EndEdit: a row's
// handler, a page's own handler of a button, list or spin button, an icon pick, a revert. The
// recorder compares the data before and after; handlers that only move through the data (Back,
// Next, choosing an entry, switching units) change nothing and leave no step. Calls nest: only
// the outermost pair counts.

#include <cstddef>

class QWidget;

namespace vud {

enum class EditKind {
    Typing,  // a key typed into a box: further keys in the same box join the step
    Choice,  // a list, radio or check choice, a count applied, a button, an icon pick
    Revert,  // a field set back to its base
};

// The control ID of an icon pick, for BeginEdit.
inline constexpr int kIconPickControl = -1;

class EditRecorder {
public:
    virtual void BeginEdit(QWidget& page, int controlId, EditKind kind) = 0;
    virtual void EndEdit() = 0;
    // Where the base of a field lies: for `size` bytes at `field` in one of the data blocks, the
    // same bytes of the block's base (as this run first read its file); null when the field has
    // no base.
    virtual const void* BaseOf(const void* field, std::size_t size) const = 0;

protected:
    ~EditRecorder() = default;
};

// BeginEdit and EndEdit around a scope; nothing without a recorder.
class EditScope {
public:
    EditScope(EditRecorder* recorder, QWidget& page, int controlId, EditKind kind)
        : recorder_(recorder) {
        if (recorder_) recorder_->BeginEdit(page, controlId, kind);
    }
    ~EditScope() {
        if (recorder_) recorder_->EndEdit();
    }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    EditRecorder* recorder_;
};

}  // namespace vud
