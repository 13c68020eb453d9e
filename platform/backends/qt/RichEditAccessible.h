// The box as assistive technology sees it: editable, multi-line text with its text, caret and
// selection, offsets counted in UTF-16 units of the decoded text as Qt's interfaces count them.
#pragma once

#include <QAccessibleWidget>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class RichEditView;

class RichEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit RichEditAccessible(RichEditView* view);

  // Makes Qt's accessibility find this class for every RichEditView (once per application).
  static void Install();

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text type) const override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // QAccessibleEditableTextInterface
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  RichEditView& View() const;
  // Offsets and byte positions, both ways, through marks every few thousand bytes that are made
  // again after each change of text.
  void Index() const;
  std::size_t ByteOf(int offset) const;
  int OffsetOf(std::size_t byte) const;

  mutable std::uint64_t indexedRevision_ = ~std::uint64_t{0};
  mutable std::vector<std::pair<std::size_t, int>> marks_;  // (byte, offset) at character starts
  mutable int length_ = 0;                                   // in UTF-16 units
};
