// A fresh utilities object and table store for each test, with a stub
// layered kind registered as kind 1 ("data10").
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/kind_registry.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace kv::test {

class ModelTest : public ::testing::Test {
 protected:
  bool Open(const ProjectBuilder& builder) { return OpenBuilt(db, builder); }

  bool HasError(const std::string& line) const {
    const LxList& errors = utils.ErrorList();
    return std::any_of(errors.begin(), errors.end(),
                       [&](const auto& r) { return r->Name == line; });
  }
  int ErrorCount() const { return utils.ErrorList().Count(); }

  TUtils utils;
  TxDb db;
  StubLayeredHelper loader{1, "data10"};
  KindRegistration registration{loader, StubObject<1>::Class()};
};

}  // namespace kv::test
