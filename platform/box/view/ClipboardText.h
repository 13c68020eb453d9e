// A stretch of the box's text as it goes to the clipboard: its bytes and colours as they stood at
// the moment of copying (a snapshot sharing the control's memory, so that copying costs nothing
// however large the stretch), made into plain text, HTML or RTF only when some program asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ClipboardFormatWriter.h"
#include "CodePage.h"
#include "ColorRef.h"
#include "RichEditControl.h"
#include "RtfWriter.h"
#include "TextSnapshot.h"

namespace box {

class ClipboardText {
 public:
  // How line breaks come out in plain text: LF, or CR LF as Windows' clipboard has them.
  enum class LineBreaks { kLf, kCrLf };

  // Takes [begin, end) of control's text, to be decoded with codePage.
  ClipboardText(const RichEditControl& control, std::size_t begin, std::size_t end, const sys::CodePage& codePage);

  bool Empty() const { return snapshot_.Length() == 0; }
  // The most UTF-16 units Text writes.
  std::size_t UnitBound(LineBreaks lineBreaks = LineBreaks::kLf) const;
  // The text decoded into out (room for UnitBound(lineBreaks) units), every line break as
  // lineBreaks say; returns the number of units written.
  std::size_t Text(char16_t* out, LineBreaks lineBreaks = LineBreaks::kLf) const;
  // The same text a piece at a time (each piece whole characters, none longer than the bytes
  // decoded at a time allow), so that a caller can encode or send it without ever holding it all
  // in UTF-16.
  using TextSink = std::function<void(std::u16string_view)>;
  void Text(const TextSink& sink, LineBreaks lineBreaks = LineBreaks::kLf) const;
  // The text as an HTML document with its colours, in pieces to sink.
  void Html(const ClipboardFormatWriter::Sink& sink) const;
  // The most bytes Html hands out.
  std::size_t HtmlBound() const;
  // The HTML document after the header of the Windows clipboard's "HTML Format".
  std::string HtmlWithClipboardHeader() const;
  // The face and size RTF names (the box's font, as the backend shows it).
  void SetFont(RtfFont font) { font_ = std::move(font); }
  // The text as an RTF document with its font, charset and colours, in pieces to sink.
  void Rtf(const ClipboardFormatWriter::Sink& sink) const;

  // Gives writer every character, each with the colour of its first byte, then finishes it.
  void Write(ClipboardFormatWriter& writer) const;
  // The copied colours, each once, in the order they first come.
  std::vector<sys::ColorRef> Colors() const;

 private:
  // Decodes the bytes a piece at a time into units (room for the bytes of a piece): each piece
  // ends before the first character that could run past it, and goes to onPiece(first byte,
  // its bytes, units written); onCharacter(byte, unit) is called for each character's first byte
  // within the piece, cut or not.
  template <class OnCharacter, class OnPiece>
  void DecodeInPieces(char16_t* units, OnCharacter&& onCharacter, OnPiece&& onPiece) const;

  TextSnapshot snapshot_;
  // CR and LF bytes (each decodes to one line break), counted when first needed: only CR LF text
  // asks, and copying a large selection should not pay a pass over it up front.
  mutable std::optional<std::size_t> lineBreakBytes_;
  const sys::CodePage& codePage_;
  RtfFont font_;
};

}  // namespace box
