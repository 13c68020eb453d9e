// Our rich-edit control: selection, formats, replacement, user edits and their undo.
#include "RichEditControl.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sys {

RichEditControl::RichEditControl(ColorRef defaultColor, std::size_t textLimit)
    : palette_{defaultColor}, textLimit_(std::min(textLimit, kLargestTextLimit)) {}

void RichEditControl::SetRange(std::int32_t start, std::int32_t end) {
  const std::size_t length = text_.Length();
  const std::size_t last = end < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(end), length);
  const std::size_t first = start < 0 ? last : std::min<std::size_t>(static_cast<std::size_t>(start), length);
  SelectAndTell(std::min(first, last), std::max(first, last));
  UpdateAppendPoint();
}

void RichEditControl::SelectAndTell(std::size_t start, std::size_t end) {
  selectionStart_ = start;
  selectionEnd_ = end;
  insertionFormat_ = FormatBeforeInsertionPoint();
  if (observer_) observer_->SelectionChanged();
}

void RichEditControl::FormatSelection(ColorRef color) {
  const Format format = FormatOf(color);
  formats_.Set(selectionStart_, selectionEnd_, format);
  if (observer_) observer_->TextChanged(selectionStart_, selectionEnd_ - selectionStart_, selectionEnd_ - selectionStart_);
  insertionFormat_ = format;
}

void RichEditControl::Replace(const char* text) {
  ForgetHistory();
  const std::size_t room = textLimit_ - std::min(textLimit_, text_.Length() - (selectionEnd_ - selectionStart_));
  const std::string_view bytes(text, std::min(std::strlen(text), room));
  const std::size_t start = selectionStart_;
  FormatRuns formats;
  formats.Insert(0, bytes.size(), insertionFormat_);
  ReplaceRange(start, selectionEnd_, bytes, formats);
  const Format format = insertionFormat_;
  SelectAndTell(start + bytes.size(), start + bytes.size());
  insertionFormat_ = format;  // the insertion point keeps the format it inserted in
  UpdateAppendPoint();
}

void RichEditControl::ReplaceQuietly(std::size_t begin, std::size_t end, std::string_view bytes,
                                     const FormatRuns& formats) {
  text_.Erase(begin, end);
  formats_.Erase(begin, end);
  paragraphs_.Erased(begin, end);
  const std::size_t oldLength = text_.Length();
  text_.Insert(begin, reinterpret_cast<const TextByte*>(bytes.data()), bytes.size());
  formats_.InsertRuns(begin, formats);
  paragraphs_.Inserted(begin, bytes, oldLength);
}

void RichEditControl::SwapText(Document& other) {
  std::swap(text_, other.text);
  std::swap(formats_, other.formats);
  std::swap(paragraphs_, other.paragraphs);
}

void RichEditControl::ExchangeText(Document& other) {
  const std::size_t removed = text_.Length();
  SwapText(other);
  TellTextChanged(0, removed, text_.Length());
}

void RichEditControl::EditSelection(std::string_view bytes, EditKind kind) {
  const std::size_t start = selectionStart_;
  const std::size_t end = selectionEnd_;
  const std::size_t room = textLimit_ - std::min(textLimit_, text_.Length() - (end - start));
  bytes = bytes.substr(0, std::min(bytes.size(), room));
  if (start == end && bytes.empty()) return;
  Edit edit{start, {}, {}, std::string(bytes), {}, kind, nullptr};
  edit.insertedFormats.Insert(0, bytes.size(), insertionFormat_);
  const Format format = insertionFormat_;
  if (start == 0 && end > 0 && end == text_.Length()) {
    // The whole text goes: the record takes it as it stands, and the control starts afresh.
    edit.otherText = std::make_unique<Document>();
    SwapText(*edit.otherText);
    ReplaceQuietly(0, 0, bytes, edit.insertedFormats);
    TellTextChanged(0, end, bytes.size());
  } else {
    edit.removedFormats = formats_.Slice(start, end);
    CopyBytes(start, end, edit.removed);
    ReplaceRange(start, end, bytes, edit.insertedFormats);
  }
  redo_.clear();
  Edit* last = undo_.empty() ? nullptr : &undo_.back();
  if (kind == EditKind::kTyping && edit.removed.empty() && last && last->kind == EditKind::kTyping &&
      last->position + last->inserted.size() == start) {
    last->inserted += edit.inserted;
    last->insertedFormats.InsertRuns(last->insertedFormats.Length(), edit.insertedFormats);
  } else {
    undo_.push_back(std::move(edit));
  }
  plain_ = false;
  SelectAndTell(start + bytes.size(), start + bytes.size());
  insertionFormat_ = format;
  UpdateAppendPoint();
}

bool RichEditControl::Undo() {
  if (undo_.empty()) return false;
  Edit edit = std::move(undo_.back());
  undo_.pop_back();
  if (edit.otherText) {
    ExchangeText(*edit.otherText);
  } else {
    ReplaceRange(edit.position, edit.position + edit.inserted.size(), edit.removed, edit.removedFormats);
  }
  const std::size_t restored = edit.otherText ? text_.Length() : edit.position + edit.removed.size();
  SelectAndTell(restored, restored);
  UpdateAppendPoint();
  redo_.push_back(std::move(edit));
  return true;
}

bool RichEditControl::Redo() {
  if (redo_.empty()) return false;
  Edit edit = std::move(redo_.back());
  redo_.pop_back();
  if (edit.otherText) {
    ExchangeText(*edit.otherText);  // the text as the edit left it, typing joined to it included
  } else {
    ReplaceRange(edit.position, edit.position + edit.removed.size(), edit.inserted, edit.insertedFormats);
  }
  SelectAndTell(edit.position + edit.inserted.size(), edit.position + edit.inserted.size());
  UpdateAppendPoint();
  edit.kind = EditKind::kOther;  // typing after a redo starts a step of its own
  undo_.push_back(std::move(edit));
  return true;
}

void RichEditControl::ForgetHistory() {
  undo_.clear();
  redo_.clear();
  UpdatePlain();
}

RichEditControl::Format RichEditControl::AddFormat(ColorRef color) {
  // Formats are only ever set by program code, from a handful of colours.
  if (palette_.size() > 255) throw std::length_error("rich-edit control: more than 256 distinct formats");
  palette_.push_back(color);
  return static_cast<Format>(palette_.size() - 1);
}

void RichEditControl::CopyBytes(std::size_t begin, std::size_t end, std::string& out) const {
  end = std::min(end, text_.Length());
  if (begin >= end) return;
  // Appended span by span: resizing first would write every byte twice, and a removed text may
  // be hundreds of megabytes.
  out.reserve(out.size() + (end - begin));
  text_.ForEachSpan(begin, end, [&out](const TextByte* first, std::size_t count) {
    out.append(reinterpret_cast<const char*>(first), count);
  });
}

std::string RichEditControl::Text() const {
  std::string text;
  CopyBytes(0, text_.Length(), text);
  return text;
}

}  // namespace sys
