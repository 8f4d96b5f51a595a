#pragma once
// The dialogs code entry shows after a new quota item ("子目换算" of the
// mix and step rules, "主材换算") and the condition choice of catalogue
// materials ("选择工程条件"). The mix-and-step dialog is forhs.h and
// "主材换算" is frmzchs.h. The rule-driven "子目换算" of
// the waterway data set is forhs1.h; the related-item dialogs are
// libraries/forms.
namespace gj::conversions {

// Installs the dialogs into sheet::defaultrowenginedialogs(), so every
// project window made afterwards shows them, and the rule-driven ones
// (installruleconversiondialogs).
void installrowenginedialogs();

}  // namespace gj::conversions
