/*
 * Maps each notice kind to a fixed identifier in lower case with hyphens, through one switch that
 * keeps no state and allocates nothing.
 */
#include "core/store/notice.h"

namespace corvane {

// The switch names every enumerator and has no default, so a compiler that warns about unhandled
// enumerators points here when a kind is added to NoticeKind alone. Cases match by name, so
// reordering the enum changes no identifier. The view refers to a string literal, which lives as
// long as the program, so callers may keep it without a copy.
std::string_view NoticeKindId(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::TextCell: return "text-cell";
    case NoticeKind::PartialNumber: return "partial-number";
    case NoticeKind::Rounded: return "rounded";
    case NoticeKind::TotalLikeZone: return "total-like-zone";
    case NoticeKind::EmptyDataSet: return "empty-data-set";
    case NoticeKind::PaddedName: return "padded-name";
    case NoticeKind::DuplicateZone: return "duplicate-zone";
    case NoticeKind::ReplacedBytes: return "replaced-bytes";
    case NoticeKind::GroupZoneMissing: return "group-zone-missing";
    case NoticeKind::GroupNoZone: return "group-no-zone";
    case NoticeKind::GroupLabelShared: return "group-label-shared";
    case NoticeKind::DuplicatePair: return "duplicate-pair";
    case NoticeKind::SkippedLine: return "skipped-line";
    case NoticeKind::LongColumns: return "long-columns";
    case NoticeKind::LongDimension: return "long-dimension";
    case NoticeKind::WideLine: return "wide-line";
    case NoticeKind::TotalLine: return "total-line";
    case NoticeKind::ReadAsLong: return "read-as-long";
    case NoticeKind::GroupMarks: return "group-marks";
    case NoticeKind::GroupColumns: return "group-columns";
    case NoticeKind::GroupEverything: return "group-everything";
    case NoticeKind::IntraHeading: return "intra-heading";
    case NoticeKind::NumberForm: return "number-form";
    case NoticeKind::SuppressedCell: return "suppressed-cell";
    case NoticeKind::CodePrefix: return "code-prefix";
    case NoticeKind::NearDuplicateZone: return "near-duplicate-zone";
    case NoticeKind::OmxLookup: return "omx-lookup";
    case NoticeKind::OmxMatrixSkipped: return "omx-matrix-skipped";
    case NoticeKind::CompareZones: return "compare-zones";
    case NoticeKind::RecipeFileChanged: return "recipe-file-changed";
    case NoticeKind::SparseOmx: return "sparse-omx";
    case NoticeKind::MapZones: return "map-zones";
  }
  // Reached only by a value that is no enumerator, such as an integer cast to NoticeKind.
  return "";
}

}  // namespace corvane
