#pragma once
// The UNO helper (office_helper.py), built into the program so that it never
// goes missing beside it.
namespace tarnwick::office {

extern const char kOfficeHelperScript[];

}  // namespace tarnwick::office
