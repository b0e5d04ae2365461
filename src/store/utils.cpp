/*
 * A file-local pointer holds a chain of TUtils instances. Each constructor makes itself current
 * and keeps the one it replaced. Each destructor unlinks itself from wherever it sits, so
 * instances destroyed out of order leave the chain whole. Errors go to the list and then to the
 * observer, and boxes go to the presenter or to standard error.
 */
#include "store/utils.h"

#include <iostream>

namespace kv {

namespace {
TUtils* g_current_utils = nullptr;
}  // namespace

TUtils::TUtils() : previous_(g_current_utils) { g_current_utils = this; }

TUtils::~TUtils() {
  // Unlink from the chain of instances, wherever this one sits in it.
  if (g_current_utils == this) {
    g_current_utils = previous_;
  } else {
    for (TUtils* u = g_current_utils; u != nullptr; u = u->previous_) {
      if (u->previous_ == this) {
        u->previous_ = previous_;
        break;
      }
    }
  }
}

TUtils* TUtils::Current() { return g_current_utils; }

void TUtils::AddError(const std::string& text) {
  // The line enters the list with ID 0 before the observer is called, so an observer that reads
  // ErrorList already finds it there.
  errors_.Add(RxRecord{text, 0});
  if (observer_) observer_(text);
}

void TUtils::ClearErrors() { errors_.ClearAll(); }

void TUtils::AddMessage(const std::string& text) { messages_.Add(RxRecord{text, 0}); }

namespace {
void PrintBox(const std::string& caption, const std::string& text) {
  std::cerr << "box \"" << caption << "\" \"" << text << "\"\n";
}
}  // namespace

void TUtils::ErrorBox(const std::string& caption, const std::string& text) {
  if (presenter_ != nullptr)
    presenter_->Show(caption, text);
  else
    PrintBox(caption, text);
}

void TUtils::NoticeBox(const std::string& caption, const std::string& text) {
  ErrorBox(caption, text);
}

int TUtils::IndexOfID(const LxList& list, std::int32_t id) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.Get(i).ID == id) return i;
  return -1;
}

void TUtils::InsertByID(LxList& list, std::unique_ptr<RxRecord> record) {
  // at starts at Count, so an empty list or a greatest ID appends at the end. With IDs 1, 3, 3, 5,
  // inserting 3 stops at index 3, after the equal IDs.
  int at = list.Count();
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Get(i).ID > record->ID) {
      at = i;
      break;
    }
  }
  list.Insert(at, std::move(record));
}

void LogError(const std::string& text) {
  // With no current instance the line is dropped.
  if (TUtils* u = Utils()) u->AddError(text);
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
  if (TUtils* u = Utils())
    u->ErrorBox(caption, text);
  else
    PrintBox(caption, text);
}

}  // namespace kv
