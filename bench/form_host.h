// The object host that benchmarks of single page objects give them: it
// answers a form of the benchmark's own as the current form, so that the
// objects can make their controls, and nothing else.
#pragma once

#include "core/object_host.h"
#include "platform/ui/form.h"

namespace kv::bench {

class FormHost : public ObjectHost {
 public:
  explicit FormHost(ui::Form& form) : form_(form) {}
  ui::Form* CurrentForm() override { return &form_; }

 private:
  ui::Form& form_;
};

}  // namespace kv::bench
