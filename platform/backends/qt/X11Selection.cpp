// The selection protocol of ICCCM over xcb: converting a selection and reading its property (in
// INCR chunks when large), and owning one and answering requests (INCR when large).
#include "X11Selection.h"

#include <poll.h>

#include <QObject>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "SelectionTextSource.h"

namespace qt {

namespace {

// The property of our window that other programs write a selection into.
constexpr std::string_view kPropertyName = "MARKVIEW_SELECTION";
// The most a chunk of our own takes, sent or read in one request: large enough that a transfer
// costs few round trips, small enough that what the X server and we hold stays small.
constexpr std::size_t kChunkLimit = std::size_t{1} << 20;

template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, void (*)(void*)>;

template <class Reply>
ReplyPointer<Reply> Owned(Reply* reply) {
  return ReplyPointer<Reply>(reply, std::free);
}

std::uint8_t EventType(const xcb_generic_event_t& event) { return event.response_type & 0x7F; }

// UTF-16 written at out as UTF-8 (at most three bytes a unit), or as Latin-1 (a character beyond
// it as '?'); each returns where it stopped. A piece never ends inside a surrogate pair.
char* EncodeUtf8(std::u16string_view units, char* out) {
  const std::size_t count = units.size();
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = units[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

char* EncodeLatin1(std::u16string_view units, char* out) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) ++i;
    *out++ = unit <= 0xFF ? static_cast<char>(unit) : '?';
  }
  return out;
}

}  // namespace

// A format's bytes, filled from the front into room that is never initialised: the pages of the
// room that are never written are never touched, so a bound of three bytes a unit costs nothing.
struct X11Selection::FormatBytes {
  explicit FormatBytes(std::size_t room) : bytes(std::make_unique_for_overwrite<char[]>(room)), room(room) {}

  void Append(std::string_view piece) {
    if (size + piece.size() > room) Grow(size + piece.size());
    std::memcpy(bytes.get() + size, piece.data(), piece.size());
    size += piece.size();
  }
  void Grow(std::size_t least) {
    const std::size_t larger = std::max(least, room * 2);
    std::unique_ptr<char[]> moved = std::make_unique_for_overwrite<char[]>(larger);
    std::memcpy(moved.get(), bytes.get(), size);
    bytes = std::move(moved);
    room = larger;
  }

  std::unique_ptr<char[]> bytes;
  std::size_t room;
  std::size_t size = 0;
};

struct X11Selection::Atoms {
  xcb_atom_t clipboard, targets, timestamp, multiple, utf8String, textPlainUtf8, textPlain, string, text, html, rtf, applicationRtf,
      incr, atomPair, clipboardManager, saveTargets, property;
};

// A text sent to a requestor in chunks, each when it deleted the one before.
struct X11Selection::Outgoing {
  xcb_window_t requestor;
  xcb_atom_t property;
  xcb_atom_t type;
  FormatBytes data;
  std::size_t sent = 0;
  Clock::time_point heard;
};

// Where reading a selection's property has got to.
struct X11Selection::Incoming {
  bool incremental;
  std::uint32_t offsetWords = 0;  // how far a whole property has been read, in 32-bit words
  bool done = false;
};

std::unique_ptr<X11Selection> X11Selection::Connect(const char* displayName, FailureReporter reportFailure) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  const xcb_window_t window = xcb_generate_id(connection);
  const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);

  static constexpr std::array<std::string_view, 17> kNames = {
      "CLIPBOARD", "TARGETS",   "TIMESTAMP",       "MULTIPLE", "UTF8_STRING",       "text/plain;charset=utf-8",
      "text/plain", "STRING",   "TEXT",            "text/html", "text/rtf",         "application/rtf",
      "INCR",       "ATOM_PAIR", "CLIPBOARD_MANAGER", "SAVE_TARGETS", kPropertyName};
  std::array<xcb_intern_atom_cookie_t, kNames.size()> cookies{};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(kNames[i].size()), kNames[i].data());
  }
  std::array<xcb_atom_t, kNames.size()> values{};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    const auto reply = Owned(xcb_intern_atom_reply(connection, cookies[i], nullptr));
    if (!reply) {
      xcb_disconnect(connection);
      return nullptr;
    }
    values[i] = reply->atom;
  }
  auto atoms = std::make_unique<Atoms>();
  std::memcpy(static_cast<void*>(atoms.get()), values.data(), sizeof values);
  static_assert(sizeof(Atoms) == sizeof(values));
  return std::unique_ptr<X11Selection>(new X11Selection(connection, window, std::move(atoms), std::move(reportFailure)));
}

X11Selection::X11Selection(xcb_connection_t* connection, xcb_window_t window, std::unique_ptr<Atoms> atoms, FailureReporter reportFailure)
    : connection_(connection),
      window_(window),
      atoms_(std::move(atoms)),
      reportFailure_(std::move(reportFailure)),
      chunkBytes_(std::min<std::size_t>(kChunkLimit, std::size_t{xcb_get_maximum_request_length(connection)} * 4 - 64)),
      notifier_(xcb_get_file_descriptor(connection), QSocketNotifier::Read) {
  QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { HandleEvents(); });
  stallCheck_.setInterval(1000);
  QObject::connect(&stallCheck_, &QTimer::timeout, [this] { DropStalled(); });
  xcb_flush(connection_);
}

X11Selection::~X11Selection() {
  // The descriptor is watched no more before it closes: a connection opened next may get its number.
  notifier_.setEnabled(false);
  // Closing the connection gives up what it owns and ends what it was sending.
  xcb_disconnect(connection_);
}

xcb_atom_t X11Selection::SelectionAtom(Which which) const {
  return which == Which::kClipboard ? atoms_->clipboard : xcb_atom_t{XCB_ATOM_PRIMARY};
}

X11Selection::Offer* X11Selection::OfferFor(xcb_atom_t selection) {
  if (selection == atoms_->clipboard) return clipboardOffer_ ? &clipboardOffer_ : nullptr;
  if (selection == XCB_ATOM_PRIMARY) return primaryOffer_ ? &primaryOffer_ : nullptr;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Events

X11Selection::EventPointer X11Selection::WaitFor(const std::function<bool(const xcb_generic_event_t&)>& matches,
                                                 std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
      EventPointer event(raw, std::free);
      if (matches(*event)) return event;
      Handle(*event);
    }
    if (xcb_connection_has_error(connection_)) break;
    xcb_flush(connection_);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&descriptor, 1, static_cast<int>(left.count()));
  }
  return EventPointer(nullptr, std::free);
}

void X11Selection::HandleEvents() {
  while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
    EventPointer event(raw, std::free);
    Handle(*event);
  }
  xcb_flush(connection_);
}

void X11Selection::Handle(const xcb_generic_event_t& event) {
  switch (EventType(event)) {
    case 0: {  // an error: a requestor's window that went away takes its transfers with it
      const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
      if (error.error_code == XCB_WINDOW) Drop(error.resource_id);
      break;
    }
    case XCB_SELECTION_REQUEST:
      Answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
      break;
    case XCB_SELECTION_CLEAR: {
      const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
      if (clear.selection == atoms_->clipboard) clipboardOffer_ = nullptr;
      if (clear.selection == XCB_ATOM_PRIMARY) primaryOffer_ = nullptr;
      break;
    }
    case XCB_PROPERTY_NOTIFY:
      OnPropertyNotify(reinterpret_cast<const xcb_property_notify_event_t&>(event));
      break;
    case XCB_DESTROY_NOTIFY:
      Drop(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
      break;
    default:
      break;
  }
}

std::optional<xcb_timestamp_t> X11Selection::ServerTime() {
  // Appending nothing to a property of our own is a change the server tells with its time.
  xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, atoms_->property, XCB_ATOM_STRING, 8, 0, nullptr);
  const EventPointer event = WaitFor(
      [this](const xcb_generic_event_t& e) {
        return EventType(e) == XCB_PROPERTY_NOTIFY && reinterpret_cast<const xcb_property_notify_event_t&>(e).window == window_ &&
               reinterpret_cast<const xcb_property_notify_event_t&>(e).atom == atoms_->property;
      },
      peerTimeout_);
  if (!event) return std::nullopt;
  return reinterpret_cast<const xcb_property_notify_event_t&>(*event).time;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool X11Selection::Convert(xcb_atom_t selection, xcb_atom_t target) {
  xcb_delete_property(connection_, window_, atoms_->property);
  xcb_convert_selection(connection_, window_, selection, target, atoms_->property, XCB_CURRENT_TIME);
  const EventPointer event = WaitFor(
      [&](const xcb_generic_event_t& e) {
        if (EventType(e) != XCB_SELECTION_NOTIFY) return false;
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
        return notify.requestor == window_ && notify.selection == selection && notify.target == target;
      },
      peerTimeout_);
  return event && reinterpret_cast<const xcb_selection_notify_event_t&>(*event).property != XCB_NONE;
}

std::vector<xcb_atom_t> X11Selection::TargetsOf(xcb_atom_t selection) {
  if (!Convert(selection, atoms_->targets)) return {};
  const auto reply = Owned(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 1, window_, atoms_->property, XCB_ATOM_ATOM, 0, 4096), nullptr));
  if (!reply || reply->format != 32) return {};
  const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

std::unique_ptr<box::TextSource> X11Selection::Read(Which which) {
  const xcb_atom_t selection = SelectionAtom(which);
  const auto owner = Owned(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
  if (!owner || owner->owner == XCB_NONE) return nullptr;
  // The richest text the owner lists; an owner that lists nothing is asked for UTF-8 all the same.
  const std::vector<xcb_atom_t> targets = TargetsOf(selection);
  const auto listed = [&](xcb_atom_t target) { return std::find(targets.begin(), targets.end(), target) != targets.end(); };
  xcb_atom_t target = atoms_->utf8String;
  if (!targets.empty()) {
    if (listed(atoms_->utf8String)) target = atoms_->utf8String;
    else if (listed(atoms_->textPlainUtf8)) target = atoms_->textPlainUtf8;
    else if (listed(XCB_ATOM_STRING)) target = XCB_ATOM_STRING;
    else return nullptr;
  }
  if (!Convert(selection, target)) return nullptr;
  const auto head = Owned(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window_, atoms_->property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
  if (!head || head->type == XCB_NONE) return nullptr;
  const bool incremental = head->type == atoms_->incr;
  std::size_t size = 0;
  if (incremental) {
    if (xcb_get_property_value_length(head.get()) >= 4) size = *static_cast<const std::uint32_t*>(xcb_get_property_value(head.get()));
    xcb_delete_property(connection_, window_, atoms_->property);  // asks for the first chunk
    xcb_flush(connection_);
  } else {
    size = static_cast<std::size_t>(xcb_get_property_value_length(head.get())) + head->bytes_after;
  }
  // STRING is Latin-1; an owner may answer it with UTF-8 text all the same, typed as such.
  const bool latin1 = target == XCB_ATOM_STRING && (incremental || head->type == XCB_ATOM_STRING);
  const auto encoding = latin1 ? SelectionTextSource::Encoding::kLatin1 : SelectionTextSource::Encoding::kUtf8;
  auto incoming = std::make_shared<Incoming>(Incoming{incremental});
  return std::make_unique<SelectionTextSource>(encoding, size, [this, incoming](std::string& chunk) { return NextChunk(*incoming, chunk); });
}

bool X11Selection::WaitForNewChunk() {
  return WaitFor(
             [this](const xcb_generic_event_t& e) {
               if (EventType(e) != XCB_PROPERTY_NOTIFY) return false;
               const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(e);
               return notify.window == window_ && notify.atom == atoms_->property && notify.state == XCB_PROPERTY_NEW_VALUE;
             },
             peerTimeout_) != nullptr;
}

bool X11Selection::NextChunk(Incoming& incoming, std::string& chunk) {
  chunk.clear();
  if (incoming.done) {
    // Events read while waiting for the replies, which the descriptor will not tell of again.
    HandleEvents();
    return false;
  }
  if (incoming.incremental && !WaitForNewChunk()) {
    incoming.done = true;  // the owner went silent: the text ends with what came
    return false;
  }
  // A whole property is read a limited piece at a time; a chunk of INCR at once, as its sender
  // sized it. Deleting the property (once read to its end) asks for the next chunk.
  const std::uint32_t words = incoming.incremental ? UINT32_MAX / 4 : static_cast<std::uint32_t>(chunkBytes_ / 4);
  const auto reply = Owned(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 1, window_, atoms_->property, XCB_GET_PROPERTY_TYPE_ANY, incoming.offsetWords, words),
      nullptr));
  if (!reply || reply->type == XCB_NONE) {
    incoming.done = true;
    return false;
  }
  const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
  chunk.assign(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
  if (incoming.incremental) {
    if (length == 0) incoming.done = true;  // an empty chunk ends the text
    xcb_flush(connection_);
    return length > 0;
  }
  incoming.offsetWords += static_cast<std::uint32_t>(length / 4);
  if (reply->bytes_after == 0) incoming.done = true;  // the server deleted the property with this read
  return length > 0;
}

bool X11Selection::HasText(Which which) {
  if (Owns(which)) {
    const std::optional<box::ClipboardText> text = OwnedText(which);
    return text.has_value();
  }
  const std::vector<xcb_atom_t> targets = TargetsOf(SelectionAtom(which));
  const auto listed = [&](xcb_atom_t target) { return std::find(targets.begin(), targets.end(), target) != targets.end(); };
  const bool hasText = listed(atoms_->utf8String) || listed(atoms_->textPlainUtf8) || listed(XCB_ATOM_STRING);
  HandleEvents();
  return hasText;
}

// ---------------------------------------------------------------------------------------------
// Owning

bool X11Selection::Own(Which which, Offer offer) {
  const std::optional<xcb_timestamp_t> time = ServerTime();
  if (!time) return false;
  const xcb_atom_t selection = SelectionAtom(which);
  xcb_set_selection_owner(connection_, window_, selection, *time);
  const auto owner = Owned(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
  HandleEvents();
  if (!owner || owner->owner != window_) return false;
  (which == Which::kClipboard ? clipboardOffer_ : primaryOffer_) = std::move(offer);
  (which == Which::kClipboard ? clipboardTime_ : primaryTime_) = *time;
  (which == Which::kClipboard ? clipboardFailureReported_ : primaryFailureReported_) = false;
  return true;
}

bool X11Selection::Owns(Which which) const { return static_cast<bool>(which == Which::kClipboard ? clipboardOffer_ : primaryOffer_); }

std::optional<box::ClipboardText> X11Selection::OwnedText(Which which) const {
  const Offer& offer = which == Which::kClipboard ? clipboardOffer_ : primaryOffer_;
  return offer ? offer() : std::nullopt;
}

void X11Selection::SaveClipboard() {
  if (!clipboardOffer_) return;
  const auto manager = Owned(
      xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atoms_->clipboardManager), nullptr));
  if (!manager || manager->owner == XCB_NONE) return;
  // The manager asks for the targets it wants while we wait for its answer, which comes once it
  // has them all; each request and chunk it sends restarts the wait.
  xcb_convert_selection(connection_, window_, atoms_->clipboardManager, atoms_->saveTargets, atoms_->property, XCB_CURRENT_TIME);
  WaitFor(
      [this](const xcb_generic_event_t& e) {
        return EventType(e) == XCB_SELECTION_NOTIFY &&
               reinterpret_cast<const xcb_selection_notify_event_t&>(e).selection == atoms_->clipboardManager;
      },
      peerTimeout_);
}

// ---------------------------------------------------------------------------------------------
// Answering requests

std::optional<X11Selection::Format> X11Selection::FormatOf(xcb_atom_t target) const {
  if (target == atoms_->utf8String || target == atoms_->textPlainUtf8 || target == atoms_->textPlain || target == atoms_->text) {
    return Format::kUtf8;
  }
  if (target == XCB_ATOM_STRING) return Format::kLatin1;
  if (target == atoms_->html) return Format::kHtml;
  if (target == atoms_->rtf || target == atoms_->applicationRtf) return Format::kRtf;
  return std::nullopt;
}

std::vector<xcb_atom_t> X11Selection::Targets() const {
  return {atoms_->targets,    atoms_->timestamp, atoms_->multiple, atoms_->utf8String, atoms_->textPlainUtf8, atoms_->textPlain,
          XCB_ATOM_STRING,     atoms_->text,      atoms_->html,     atoms_->rtf,        atoms_->applicationRtf};
}

void X11Selection::Answer(const xcb_selection_request_event_t& request) {
  // A requestor from before ICCCM names no property: the target's name is used as one.
  const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
  const bool answered = request.target == atoms_->multiple ? AnswerMultiple(request.selection, request.requestor, property)
                                                            : AnswerTarget(request.selection, request.requestor, request.target, property);
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = answered ? property : XCB_NONE;
  xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  xcb_flush(connection_);
}

bool X11Selection::AnswerTarget(xcb_atom_t selection, xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
  Offer* offer = OfferFor(selection);
  if (!offer) return false;
  if (target == atoms_->targets) {
    const std::vector<xcb_atom_t> targets = Targets();
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(targets.size()), targets.data());
    return true;
  }
  if (target == atoms_->timestamp) {
    const xcb_timestamp_t time = selection == atoms_->clipboard ? clipboardTime_ : primaryTime_;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &time);
    return true;
  }
  const std::optional<Format> format = FormatOf(target);
  if (!format) return false;
  // Making a format may run out of memory: the request is refused and the failure told, never
  // left to unwind through the event loop.
  try {
    const std::optional<box::ClipboardText> text = (*offer)();
    FormatBytes data(0);
    if (text) {
      switch (*format) {
        case Format::kUtf8:
          data = FormatBytes(text->UnitBound() * 3);
          text->Text([&data](std::u16string_view piece) { data.size = EncodeUtf8(piece, data.bytes.get() + data.size) - data.bytes.get(); });
          break;
        case Format::kLatin1:
          data = FormatBytes(text->UnitBound());
          text->Text([&data](std::u16string_view piece) { data.size = EncodeLatin1(piece, data.bytes.get() + data.size) - data.bytes.get(); });
          break;
        case Format::kHtml:
          data = FormatBytes(text->HtmlBound());
          text->Html([&data](std::string_view piece) { data.Append(piece); });
          break;
        case Format::kRtf:
          data = FormatBytes(text->UnitBound() + 256);
          text->Rtf([&data](std::string_view piece) { data.Append(piece); });
          break;
      }
    }
    const xcb_atom_t type = *format == Format::kLatin1 ? xcb_atom_t{XCB_ATOM_STRING} : *format == Format::kUtf8 ? atoms_->utf8String : target;
    Send(requestor, property, type, std::move(data));
    return true;
  } catch (...) {
    // A requestor refused one target often asks for the next (xclip goes from UTF8_STRING to
    // STRING): what is offered tells its failure once, however often it is asked.
    bool& reported = selection == atoms_->clipboard ? clipboardFailureReported_ : primaryFailureReported_;
    if (!reported && reportFailure_) reportFailure_(std::current_exception());
    reported = true;
    return false;
  }
}

bool X11Selection::AnswerMultiple(xcb_atom_t selection, xcb_window_t requestor, xcb_atom_t property) {
  const auto reply = Owned(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
  if (!reply || reply->format != 32) return false;
  const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  std::vector<xcb_atom_t> pairs(first, first + xcb_get_property_value_length(reply.get()) / 4);
  // Each pair is a target and the property for it; a pair that cannot be answered gets None.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == atoms_->multiple || !AnswerTarget(selection, requestor, pairs[i], pairs[i + 1])) pairs[i + 1] = XCB_NONE;
  }
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_->atomPair, 32,
                      static_cast<std::uint32_t>(pairs.size()), pairs.data());
  return true;
}

void X11Selection::Send(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, FormatBytes data) {
  if (data.size <= chunkBytes_) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8, static_cast<std::uint32_t>(data.size),
                        data.bytes.get());
    return;
  }
  // Too large for one request: INCR, a chunk each time the requestor deletes the property. Its
  // property changes are watched before it learns of the transfer.
  WatchRequestor(requestor, true);
  const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(data.size, UINT32_MAX));
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_->incr, 32, 1, &size);
  outgoing_.push_back(std::make_unique<Outgoing>(Outgoing{requestor, property, type, std::move(data), 0, Clock::now()}));
  stallCheck_.start();
}

void X11Selection::SendNextChunk(Outgoing& outgoing) {
  const std::size_t length = std::min(chunkBytes_, outgoing.data.size - outgoing.sent);
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, outgoing.requestor, outgoing.property, outgoing.type, 8,
                      static_cast<std::uint32_t>(length), outgoing.data.bytes.get() + outgoing.sent);
  outgoing.sent += length;
  outgoing.heard = Clock::now();
}

void X11Selection::OnPropertyNotify(const xcb_property_notify_event_t& event) {
  if (event.state != XCB_PROPERTY_DELETE || event.window == window_) return;
  const auto found = std::find_if(outgoing_.begin(), outgoing_.end(), [&](const std::unique_ptr<Outgoing>& outgoing) {
    return outgoing->requestor == event.window && outgoing->property == event.atom;
  });
  if (found == outgoing_.end()) return;
  // The empty chunk after the last one ends the transfer.
  const bool last = (*found)->sent == (*found)->data.size;
  SendNextChunk(**found);
  if (last) {
    const xcb_window_t requestor = (*found)->requestor;
    outgoing_.erase(found);
    if (std::none_of(outgoing_.begin(), outgoing_.end(), [&](const auto& other) { return other->requestor == requestor; })) {
      WatchRequestor(requestor, false);
    }
  }
  xcb_flush(connection_);
}

void X11Selection::Drop(xcb_window_t requestor) {
  std::erase_if(outgoing_, [&](const std::unique_ptr<Outgoing>& outgoing) { return outgoing->requestor == requestor; });
  if (outgoing_.empty()) stallCheck_.stop();
}

void X11Selection::DropStalled() {
  const Clock::time_point now = Clock::now();
  std::vector<xcb_window_t> stalled;
  for (const auto& outgoing : outgoing_) {
    if (now - outgoing->heard > peerTimeout_) stalled.push_back(outgoing->requestor);
  }
  for (const xcb_window_t requestor : stalled) {
    WatchRequestor(requestor, false);
    Drop(requestor);
  }
  if (outgoing_.empty()) stallCheck_.stop();
  xcb_flush(connection_);
}

void X11Selection::WatchRequestor(xcb_window_t requestor, bool watch) {
  const std::uint32_t mask = watch ? XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY : XCB_EVENT_MASK_NO_EVENT;
  xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace qt
