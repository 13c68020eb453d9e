// Text from outside the box (the clipboard, a drop, the primary selection) read a piece at a
// time, so that a large paste is never held whole in UTF-16 beside the bytes it came in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace box {

class TextSource {
 public:
  virtual ~TextSource() = default;

  // Whether there is no text at all.
  virtual bool Empty() const = 0;
  // The UTF-16 units the whole text takes at most, to reserve room by.
  virtual std::size_t SizeHint() const = 0;
  // Appends the next piece of the text to out: about pieceLength of what the text is kept in,
  // at least one character, never half a character (a surrogate pair stays whole). False, and
  // nothing appended, once the whole text has been read.
  virtual bool ReadPiece(std::u16string& out, std::size_t pieceLength) = 0;
};

// UTF-16 text read from where it lies; the caller keeps it alive while this is read.
class Utf16TextSource final : public TextSource {
 public:
  explicit Utf16TextSource(std::u16string_view text) : text_(text) {}

  bool Empty() const override { return text_.empty(); }
  std::size_t SizeHint() const override { return text_.size(); }
  bool ReadPiece(std::u16string& out, std::size_t pieceLength) override;

 private:
  std::u16string_view text_;  // what is still to be read
};

// UTF-8 bytes decoded as they are read; the caller keeps them alive while this is read. A byte
// order mark at the start is no text. A byte that starts no well-formed sequence (a stray
// continuation byte, an overlong form, an encoded surrogate, a value past U+10FFFF, a sequence
// cut short) reads as U+FFFD, and reading goes on at the byte after it.
class Utf8TextSource final : public TextSource {
 public:
  explicit Utf8TextSource(std::string_view bytes);

  bool Empty() const override { return bytes_.empty(); }
  std::size_t SizeHint() const override { return bytes_.size(); }  // never more units than bytes
  bool ReadPiece(std::u16string& out, std::size_t pieceLength) override;

 private:
  std::string_view bytes_;  // what is still to be read
};

// A source over text kept in storage that it owns: the storage goes when the source does, so
// that whoever reads the text can let go of it as soon as it is read. Reader is one of the
// sources above; toView turns the stored storage into the view the reader reads.
template <class Storage, class Reader>
class OwningTextSource final : public TextSource {
 public:
  template <class ToView>
  OwningTextSource(Storage storage, ToView toView) : storage_(std::move(storage)), reader_(toView(storage_)) {}

  bool Empty() const override { return reader_.Empty(); }
  std::size_t SizeHint() const override { return reader_.SizeHint(); }
  bool ReadPiece(std::u16string& out, std::size_t pieceLength) override { return reader_.ReadPiece(out, pieceLength); }

 private:
  Storage storage_;  // before reader_: the reader views it
  Reader reader_;
};

}  // namespace box
