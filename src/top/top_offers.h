// The files one listing offers to the top table, kept in the order they were
// made, so that the listing can be rewritten apart from the table and its
// offers made to it afterwards, exactly as they would have been.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/count.h"
#include "top/top_table.h"

namespace tallier {

class top_offers {
 public:
  // Offers of `floor` or less are not kept: the table turns them away, as
  // its lowest count never falls.
  explicit top_offers(count_t floor = 0) : floor_(floor) {}
  // Offers made at once to `top` under `area`, and not kept: for a listing
  // rewritten in its turn.
  top_offers(top_table& top, std::string_view area) : top_(&top), area_(area) {}

  // Keeps one offer (its description cut to what the table stores), or
  // makes it at once.
  void offer(std::string_view name, std::string_view description, count_t count) {
    if (top_ != nullptr) {
      top_->offer(name, area_, description, count);
    } else if (count > floor_) {
      keep(name, description, count);
    }
  }

  // Makes the offers kept, in order, to `top` under `area`.
  void make_to(top_table& top, std::string_view area) const;

  struct kept_offer {
    std::string_view name;
    std::string_view description;
    count_t count;
  };
  size_t size() const { return offers_.size(); }
  kept_offer operator[](size_t i) const;

 private:
  void keep(std::string_view name, std::string_view description, count_t count);

  struct stored_offer {
    uint32_t start;  // of the name in texts_, the description after it
    uint32_t name_size;
    uint32_t description_size;
    count_t count;
  };
  count_t floor_ = 0;
  top_table* top_ = nullptr;
  std::string_view area_;
  std::string texts_;
  std::vector<stored_offer> offers_;
};

}  // namespace tallier
