// The three messages the class library sends to a rich-edit control: the interface of the box's
// control (RichEditControl), on every platform.
#pragma once

#include <cstdint>

#include "ColorRef.h"

namespace box {

class RichEditMessages {
 public:
  virtual ~RichEditMessages() = default;

  // EM_EXSETSEL: selects [start, end). A position past the end, or a negative end, means the end;
  // a negative start collapses the selection to its end. Equal ends make an insertion point.
  virtual void SetSelection(std::int32_t start, std::int32_t end) = 0;

  // EM_SETCHARFORMAT with SCF_SELECTION and only CFM_COLOR: colours the selected text; with an
  // empty selection, sets the colour that text inserted next at the insertion point takes.
  virtual void SetSelectionColor(sys::ColorRef color) = 0;

  // EM_REPLACESEL, not undoable: replaces the selection with text, read up to its first NUL, in
  // the insertion point's format, and leaves the insertion point after it. Only as much as fits
  // under the control's text limit is inserted.
  virtual void ReplaceSelection(const char* text) = 0;
};

}  // namespace box
