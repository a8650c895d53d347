#pragma once
// The occurrence counters of one row for the document being processed.
// 32-bit: a range with tens of thousands of occurrences is counted, not lost.
#include <cstdint>

namespace tarnwick {

class clsCounts {
public:
    int32_t BodyCount = 0;
    int32_t HeaderCount = 0;
    int32_t FooterCount = 0;
    int32_t HyperlinkAddressCount = 0;
    int32_t SubDocumentCount = 0;
    int32_t ShapeTextCount = 0;
    int32_t InlineShapeTextCount = 0;
    int32_t BuiltinPropertyCount = 0;
    int32_t CustomPropertyCount = 0;
    int32_t BookMarkNameCount = 0;
    int32_t DropdownCount = 0;
    int32_t FieldCodesCount = 0;

    void ClearCounters() { *this = clsCounts{}; }
};

}  // namespace tarnwick
