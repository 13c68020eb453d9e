// The X11 clipboard and primary selection, read and served by the program itself on a connection
// of its own: a paste is read a chunk at a time as the other program sends it, and a copy is made
// into a format only when a program asks for it and sent in chunks.
#pragma once

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClipboardText.h"
#include "TextSource.h"

namespace qt {

class X11Selection {
 public:
  enum class Which { kClipboard, kPrimary };
  // What is offered: the text as it stands when a program asks, or nothing once there is none.
  using Offer = std::function<std::optional<box::ClipboardText>()>;
  // Told of a failure while answering another program (out of memory making a format): the
  // request is refused, and the failure is for the program to show once it has control.
  using FailureReporter = std::function<void(std::exception_ptr)>;

  // A connection to displayName (the environment's display when null), or null when the display
  // cannot be reached. Events are handled from Qt's event loop, which must be running in this
  // thread for other programs' requests to be answered.
  static std::unique_ptr<X11Selection> Connect(const char* displayName, FailureReporter reportFailure);
  ~X11Selection();
  X11Selection(const X11Selection&) = delete;
  X11Selection& operator=(const X11Selection&) = delete;

  // How long another program may stay silent in the middle of an exchange (answering a request
  // for the text, asking for the next chunk) before it is given up.
  void SetPeerTimeout(std::chrono::milliseconds timeout) { peerTimeout_ = timeout; }

  // The selection's text as its owner gives it (UTF-8, else Latin-1), read a chunk at a time as the
  // returned source is read; null when it has no owner, no text or does not answer. The source
  // reads over this connection: it is to be read before this object goes.
  std::unique_ptr<box::TextSource> Read(Which which);
  // Whether the selection's owner offers text (asks it, unless the owner is this program).
  bool HasText(Which which);

  // Takes the selection over for offer, until another program takes it; false when the display
  // did not give it.
  bool Own(Which which, Offer offer);
  bool Owns(Which which) const;
  // What this program offers for the selection, while it owns it.
  std::optional<box::ClipboardText> OwnedText(Which which) const;
  // Asks a clipboard manager, if one runs, to keep the clipboard this program owns, and answers
  // it until it says it is done or it stays silent for the peer timeout.
  void SaveClipboard();

  // Handles every event that has come, answering requests; Qt's event loop calls this.
  void HandleEvents();
  // Whether some program is still being sent a text in chunks.
  bool Sending() const { return !outgoing_.empty(); }

 private:
  struct Atoms;
  struct FormatBytes;
  struct Outgoing;
  struct Incoming;
  enum class Format { kUtf8, kLatin1, kHtml, kRtf };
  using Clock = std::chrono::steady_clock;
  using EventPointer = std::unique_ptr<xcb_generic_event_t, void (*)(void*)>;

  X11Selection(xcb_connection_t* connection, xcb_window_t window, std::unique_ptr<Atoms> atoms, FailureReporter reportFailure);

  xcb_atom_t SelectionAtom(Which which) const;
  Offer* OfferFor(xcb_atom_t selection);
  // The server's time now, as ICCCM asks an owner to give.
  std::optional<xcb_timestamp_t> ServerTime();
  // The next event that matches, handling the others as they come; null after timeout.
  EventPointer WaitFor(const std::function<bool(const xcb_generic_event_t&)>& matches, std::chrono::milliseconds timeout);
  void Handle(const xcb_generic_event_t& event);

  // Reading: asks the owner of selection to convert it to target into our property; whether it did.
  bool Convert(xcb_atom_t selection, xcb_atom_t target);
  std::vector<xcb_atom_t> TargetsOf(xcb_atom_t selection);
  bool NextChunk(Incoming& incoming, std::string& chunk);
  bool WaitForNewChunk();

  // Serving.
  void Answer(const xcb_selection_request_event_t& request);
  bool AnswerTarget(xcb_atom_t selection, xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
  bool AnswerMultiple(xcb_atom_t selection, xcb_window_t requestor, xcb_atom_t property);
  std::optional<Format> FormatOf(xcb_atom_t target) const;
  std::vector<xcb_atom_t> Targets() const;
  void Send(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, FormatBytes data);
  void SendNextChunk(Outgoing& outgoing);
  void OnPropertyNotify(const xcb_property_notify_event_t& event);
  void Drop(xcb_window_t requestor);
  void DropStalled();
  void WatchRequestor(xcb_window_t requestor, bool watch);

  xcb_connection_t* connection_;
  xcb_window_t window_;
  std::unique_ptr<Atoms> atoms_;
  FailureReporter reportFailure_;
  std::chrono::milliseconds peerTimeout_{5000};
  std::size_t chunkBytes_;  // the most a property takes in one request
  Offer clipboardOffer_;
  Offer primaryOffer_;
  xcb_timestamp_t clipboardTime_ = 0;
  xcb_timestamp_t primaryTime_ = 0;
  bool clipboardFailureReported_ = false;  // the offer has told a failure to make a format
  bool primaryFailureReported_ = false;
  std::vector<std::unique_ptr<Outgoing>> outgoing_;
  QSocketNotifier notifier_;
  QTimer stallCheck_;
};

}  // namespace qt
