/*
 * Keeps offers as text packed end to end in one string, with a record of offsets and sizes for
 * each, and replays them in order to the table.
 */
#include "top/top_offers.h"

namespace tallier {

void top_offers::keep(std::string_view name, std::string_view description, count_t count) {
  description = description.substr(0, top_description_width);
  // The start is the text's size before the appends below, so the record goes in first.
  offers_.push_back({static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(name.size()),
                     static_cast<uint32_t>(description.size()), count});
  texts_.append(name);
  texts_.append(description);
}

top_offers::kept_offer top_offers::operator[](size_t i) const {
  const stored_offer& o = offers_[i];
  const std::string_view texts(texts_);
  return {texts.substr(o.start, o.name_size), texts.substr(o.start + o.name_size, o.description_size),
          o.count};
}

void top_offers::make_to(top_table& top, std::string_view area) const {
  for (size_t i = 0; i < offers_.size(); ++i) {
    const kept_offer o = (*this)[i];
    top.offer(o.name, area, o.description, o.count);
  }
}

}  // namespace tallier
