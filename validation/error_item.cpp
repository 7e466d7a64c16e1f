/*
 * Cuts a segment into views of its element texts, with the number of slots fixed by the definition
 * beforehand, so that envelope checks can read elements by position.
 */
#include "validation/error_item.h"

#include "model/delimiter.h"

namespace x12 {

ErrorItem::ErrorItem(std::int32_t position, std::string_view segment, const Segment& definition,
                     const Separators& separators)
    : Position(position), Values(definition.S.size()) {
  const Delimiter delimiter(separators.DataElement);
  PieceCursor pieces(segment, delimiter);
  std::string_view piece;
  pieces.Next(piece);  // the tag
  for (std::string_view& value : Values) {
    if (!pieces.Next(piece)) break;
    value = piece;
  }
}

}  // namespace x12
