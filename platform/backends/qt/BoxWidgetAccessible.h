// The box as assistive technology sees it through Qt: editable, multi-line text answering from the
// core's accessibility model (offsets in characters, as AT-SPI counts them, through Qt), its
// context menu while open, and the model's events handed to Qt, which carries them to AT-SPI.
#pragma once

#include <QAccessibleWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "BoxAccessibility.h"

class QMenu;
namespace qt {

class BoxWidget;

class BoxWidgetAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit BoxWidgetAccessible(BoxWidget* view);

  // Makes Qt's accessibility find this class for every BoxWidget, and the form's window
  // report itself as a window (a frame, to AT-SPI) named by its caption; once per application.
  static void Install();
  // The model's waiting events as Qt's; DeliverEvents hands them to Qt, which drops them when
  // nothing listens.
  static std::vector<std::unique_ptr<QAccessibleEvent>> TakeEvents(BoxWidget& view);
  static void DeliverEvents(BoxWidget& view);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text type) const override;
  // The open context menu is the box's child while it is open.
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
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
  BoxWidget& View() const;
  QMenu* OpenMenu() const;
  // The model's boundary for Qt's; none for those the model does not keep (Qt's own code answers).
  static std::optional<box::BoxAccessibility::Boundary> BoundaryOf(QAccessible::TextBoundaryType type);
  // The text of unit, its offsets stored.
  QString TextOf(std::pair<int, int> unit, int* startOffset, int* endOffset) const;
};

}  // namespace qt
