// The utilities object: the error and message lists, the message boxes, the
// sorted-ID list operations, the big-endian stream readers and writers and
// the fraction arithmetic.
//
// Reaching it: one TUtils is the current instance at any time. Constructing
// a TUtils makes it current (the one it replaces comes back when it is
// destroyed), so the player shell's instance serves the whole run and a test
// that creates its own gets a fresh one. Code of every floor reaches it
// through kv::Utils(), which is null when none exists; the stream readers
// then return their neutral values and record nothing.
//
// Boxes: ErrorBox and NoticeBox go to the installed BoxPresenter (the user
// interface implements it; tests record). With none installed the box is
// written to standard error as  box "<caption>" "<text>" , never lost.
//
// Error observer: a callback called with each line as it enters the error
// list (the headless trace prints it as  error "<line>" ).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "store/record_list.h"
#include "store/stream.h"

namespace kv {

class BoxPresenter {
 public:
  virtual ~BoxPresenter() = default;
  // Shows a modal box with caption, text and an OK button; returns when it
  // has been closed.
  virtual void Show(const std::string& caption, const std::string& text) = 0;
};

class TUtils {
 public:
  using ErrorObserver = std::function<void(const std::string& line)>;

  TUtils();
  ~TUtils();
  TUtils(const TUtils&) = delete;
  TUtils& operator=(const TUtils&) = delete;

  static TUtils* Current();

  // Diagnostics.
  void AddError(const std::string& text);
  void ClearErrors();
  void AddMessage(const std::string& text);
  const LxList& ErrorList() const { return errors_; }
  const LxList& MessageList() const { return messages_; }
  void ErrorBox(const std::string& caption, const std::string& text);
  void NoticeBox(const std::string& caption, const std::string& text);
  void SetBoxPresenter(BoxPresenter* presenter) { presenter_ = presenter; }  // not owned
  void SetErrorObserver(ErrorObserver observer) { observer_ = std::move(observer); }

  // Sorted-ID lists.
  // Index of the first record with the ID, walking from 0; -1 when none.
  static int IndexOfID(const LxList& list, std::int32_t id);
  // Inserts before the first record with a greater ID (behind equal IDs).
  static void InsertByID(LxList& list, std::unique_ptr<RxRecord> record);
  // Frees every child row of a list of child rows, last to first; the outer
  // list stays, empty, for its owner. Each row owns its value list.
  template <class RowList>
  static void FreeListOfLists(RowList& rows) {
    rows.ClearAll();
  }

  // Big-endian readers at absolute offsets (stream.cpp). Each checks its
  // bounds in 64-bit arithmetic first; a read outside the stream gives the
  // neutral value (0, false, "") and one "Stream error: ..." line, and leaves
  // the position unchanged. A successful read leaves the position behind it.
  static std::int32_t ReadInt32(MemoryStream& stream, std::int64_t offset);
  static std::int32_t ReadInt16(MemoryStream& stream, std::int64_t offset);
  static bool ReadBool(MemoryStream& stream, std::int64_t offset);
  // Stops at the first NUL inside the width; trailing blanks are kept.
  static std::string ReadFixedString(MemoryStream& stream, std::int64_t offset, std::int64_t width);
  // Follows the memo reference at offset to its (length, characters) record.
  static std::string ReadVarString(MemoryStream& stream, std::int64_t offset);
  // The same two reads as views into the stream (valid until it changes),
  // with the same checks and error lines.
  static std::string_view ReadFixedStringView(MemoryStream& stream, std::int64_t offset,
                                              std::int64_t width);
  static std::string_view ReadVarStringView(MemoryStream& stream, std::int64_t offset);
  // Appends "Stream error: length <size> bytes, <what> requested at position <position>".
  static void StreamError(std::int64_t position, std::int64_t size, const std::string& what);

  // Writers: append at the current position and check nothing.
  static void WriteInt32(MemoryStream& stream, std::int32_t value);
  static void WriteInt16(MemoryStream& stream, std::int32_t value);
  static void WriteBool(MemoryStream& stream, bool flag);
  static void WriteFixedString(MemoryStream& stream, std::string_view text, std::int32_t width);

  // The same bytes put at out, which has room for them (a record is put
  // together in a buffer and then written whole).
  static void PutInt32(std::uint8_t* out, std::int32_t value) {
    const std::uint32_t w = EncodeInt32(value);
    out[0] = static_cast<std::uint8_t>(w >> 24);
    out[1] = static_cast<std::uint8_t>(w >> 16);
    out[2] = static_cast<std::uint8_t>(w >> 8);
    out[3] = static_cast<std::uint8_t>(w);
  }
  static void PutInt16(std::uint8_t* out, std::int32_t value) {
    const std::uint16_t w = EncodeInt16(value);
    out[0] = static_cast<std::uint8_t>(w >> 8);
    out[1] = static_cast<std::uint8_t>(w);
  }
  // width bytes: the text cut to them, blank-padded.
  static void PutFixedString(std::uint8_t* out, std::string_view text, std::size_t width);
  // Puts the memo cursor as the reference (4 bytes), queues {text, length}
  // and advances the cursor by length + 2.
  static void PutVarStringRef(std::uint8_t* out, std::string text, std::int32_t& memo_cursor,
                              LxList& pending);

  // Encodings of one value (the stored word of a 32- or 16-bit integer and back).
  static std::uint32_t EncodeInt32(std::int32_t value) {
    if (value >= 0) return static_cast<std::uint32_t>(value);
    // 0x7FFFFFFF - n modulo 2^32: the top bit set, the low bits holding -n - 1.
    return static_cast<std::uint32_t>(0x7FFFFFFFLL - static_cast<std::int64_t>(value));
  }
  static std::int32_t DecodeInt32(std::uint32_t word) {
    return word <= 0x7FFFFFFFu
               ? static_cast<std::int32_t>(word)
               : static_cast<std::int32_t>(0x7FFFFFFFLL - static_cast<std::int64_t>(word));
  }
  static std::uint16_t EncodeInt16(std::int32_t value) {
    const std::int64_t mapped = value >= 0 ? value : 0x7FFFLL - value;
    return static_cast<std::uint16_t>(mapped & 0xFFFF);
  }
  static std::int32_t DecodeInt16(std::uint16_t word) {
    return word <= 0x7FFF ? word : 0x7FFF - std::int32_t{word};
  }

  // Fraction arithmetic on packed fractions (fraction.cpp). Operations 19
  // add, 20 subtract, 21 multiply, 22 divide; comparisons 28 >, 29 >=, 30 <,
  // 31 <=, 32 equal. A failed operation sets error and gives 1 (0/1); a
  // successful one leaves error untouched.
  static std::int32_t FractionOp(std::int32_t a, std::int32_t b, int operation, bool& error);
  static bool CompareFractions(std::int32_t a, std::int32_t b, int operation);
  static std::int64_t Gcd64(std::int64_t x, std::int64_t y);

 private:
  LxList errors_;
  LxList messages_;
  BoxPresenter* presenter_ = nullptr;
  ErrorObserver observer_;
  TUtils* previous_ = nullptr;
};

// The current utilities object, or null when none exists.
inline TUtils* Utils() { return TUtils::Current(); }

// Adds a line to the current error list; nothing when there is none.
void LogError(const std::string& text);
// Shows a box through the current utilities object; with none, writes it to
// standard error like an unpresented box.
void ShowErrorBox(const std::string& caption, const std::string& text);

}  // namespace kv
