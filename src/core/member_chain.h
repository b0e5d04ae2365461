// The member chain of a layer container (a group or an array family): the
// pair naming its top member and the pair naming its bottom member, both
// (container kind, 0) when it is empty. The members' own layer links run
// between them and end in (container kind, 0). The container kinds
// implement TxMemberChain so that the live page container can walk into
// them without naming their classes.
#pragma once

#include <cstdint>

namespace kv {

struct RxMemberLinks {
  std::uint8_t NextMemberType = 0;  // the top member
  std::int32_t NextMemberID = 0;
  std::uint8_t LastMemberType = 0;  // the bottom member
  std::int32_t LastMemberID = 0;
};

class TxMemberChain {
 public:
  virtual ~TxMemberChain() = default;
  // Refills one record that the object keeps; valid until the next call.
  virtual const RxMemberLinks& GetMemberLinks() = 0;
  // Writes the four member columns (the row is saved by the caller); a
  // chain that has no columns of its own keeps its links.
  virtual void SetMemberLinks(const RxMemberLinks& /*links*/) {}
};

}  // namespace kv
