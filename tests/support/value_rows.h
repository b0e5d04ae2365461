// The operand rows that the function-evaluation fuzz target plays, as
// bytes: a sequence of records of kValueRecordSize bytes, each a function,
// a variable or an assignment (by its first byte modulo 3). Every state is
// project-wide; functions, variables and assignments are numbered from 1 in
// their order. IDs in records are signed bytes, so operands mostly name rows
// that exist. The error actions are picked from a list of value-setting and
// runner codes, so that errors reach assignments, buffers and branches but
// never windows, files or the desktop.
//
// Function:   0, FunctionType, Type, S1 type, S1 ID, S1 modifier, S2 type,
//             S2 ID, S2 modifier, error code pick, error ID, error Detail
// Variable:   1, Type, Default (4 bytes, big-endian), text length (0 to 5),
//             the text (5 bytes; it is the default of String and Real types)
// Assignment: 2, source type, source ID, source modifier, target type,
//             target ID, 6 unused bytes
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/action_ref.h"
#include "core/evaluator.h"
#include "support/loader_fixture.h"

namespace kv::test {

inline constexpr std::size_t kValueRecordSize = 12;
inline constexpr std::size_t kMaxValueRecords = 64;
inline constexpr std::uint8_t kErrorCodes[] = {0,  28, 29, 30, 31, 49, 50, 57,
                                               58, 60, 51, 21, 20, 25, 34, 200};

struct ValueRows {
  std::vector<NamedRow> functions;
  std::vector<NamedRow> variables;
  std::vector<NamedRow> texts;
  std::vector<NamedRow> assignments;
};

inline std::int32_t SignedByte(std::uint8_t b) { return static_cast<std::int8_t>(b); }

inline ValueRows DecodeValueRows(const std::uint8_t* data, std::size_t size) {
  ValueRows rows;
  const std::size_t count = std::min(size / kValueRecordSize, kMaxValueRecords);
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t* r = data + k * kValueRecordSize;
    const auto state = [](std::size_t number, const char* prefix, std::int32_t type) {
      const auto id = static_cast<std::int32_t>(number);
      return NamedRow{{"ID", id},
                      {"Name", std::string(prefix) + std::to_string(id)},
                      {"Scope", std::int32_t{2}},
                      {"Type", type}};
    };
    switch (r[0] % 3) {
      case 0: {
        NamedRow f = state(rows.functions.size() + 1, "f", r[2]);
        f["FunctionType"] = std::int32_t{r[1]};
        f["Source1Type"] = std::int32_t{r[3]};
        f["Source1ID"] = SignedByte(r[4]);
        f["Source1Modifier"] = std::int32_t{r[5]};
        f["Source2Type"] = std::int32_t{r[6]};
        f["Source2ID"] = SignedByte(r[7]);
        f["Source2Modifier"] = std::int32_t{r[8]};
        f["ErrorAction"] = std::int32_t{kErrorCodes[r[9] % sizeof kErrorCodes]};
        f["ErrorID"] = SignedByte(r[10]);
        f["ErrorDetail"] = SignedByte(r[11]);
        rows.functions.push_back(std::move(f));
        break;
      }
      case 1: {
        const std::size_t number = rows.variables.size() + 1;
        NamedRow v = state(number, "v", r[1]);
        const auto stored = static_cast<std::uint32_t>(r[2]) << 24 |
                            static_cast<std::uint32_t>(r[3]) << 16 |
                            static_cast<std::uint32_t>(r[4]) << 8 | r[5];
        const std::int32_t type = r[1] & 127;
        const bool texted = type == kValueString || type == kValueReal;
        v["Default"] =
            texted ? static_cast<std::int32_t>(number) : static_cast<std::int32_t>(stored);
        if (texted) {
          const std::size_t length = std::min<std::size_t>(r[6], 5);
          rows.texts.push_back({{"ID", static_cast<std::int32_t>(number)},
                                {"OwnerID", static_cast<std::int32_t>(number)},
                                {"Value", std::string(r + 7, r + 7 + length)}});
        }
        rows.variables.push_back(std::move(v));
        break;
      }
      default: {
        NamedRow a = state(rows.assignments.size() + 1, "a", 0);
        a["SourceType"] = std::int32_t{r[1]};
        a["SourceID"] = SignedByte(r[2]);
        a["SourceModifier"] = std::int32_t{r[3]};
        a["TargetType"] = std::int32_t{r[4]};
        a["TargetID"] = SignedByte(r[5]);
        rows.assignments.push_back(std::move(a));
        break;
      }
    }
  }
  return rows;
}

// ---- Writers of records, for the seeds ----

inline std::vector<std::uint8_t> FunctionRecord(std::uint8_t function_type, RxSourceRef s1,
                                                RxSourceRef s2, std::uint8_t error_pick = 0,
                                                std::int8_t error_id = 0,
                                                std::int8_t error_detail = 0) {
  return {0,
          function_type,
          1,
          static_cast<std::uint8_t>(s1.Type),
          static_cast<std::uint8_t>(s1.ID),
          static_cast<std::uint8_t>(s1.Modifier),
          static_cast<std::uint8_t>(s2.Type),
          static_cast<std::uint8_t>(s2.ID),
          static_cast<std::uint8_t>(s2.Modifier),
          error_pick,
          static_cast<std::uint8_t>(error_id),
          static_cast<std::uint8_t>(error_detail)};
}

inline std::vector<std::uint8_t> VariableRecord(std::uint8_t type, std::int32_t def,
                                                const std::string& text = {}) {
  const auto u = static_cast<std::uint32_t>(def);
  std::vector<std::uint8_t> r{1,
                              type,
                              static_cast<std::uint8_t>(u >> 24),
                              static_cast<std::uint8_t>(u >> 16),
                              static_cast<std::uint8_t>(u >> 8),
                              static_cast<std::uint8_t>(u),
                              static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 5))};
  for (std::size_t i = 0; i < 5; ++i)
    r.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  return r;
}

inline std::vector<std::uint8_t> AssignmentRecord(RxSourceRef source, std::uint8_t target_type,
                                                  std::int8_t target_id) {
  return {2,
          static_cast<std::uint8_t>(source.Type),
          static_cast<std::uint8_t>(source.ID),
          static_cast<std::uint8_t>(source.Modifier),
          target_type,
          static_cast<std::uint8_t>(target_id),
          0,
          0,
          0,
          0,
          0,
          0};
}

}  // namespace kv::test
