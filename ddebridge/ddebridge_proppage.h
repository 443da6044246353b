// The bridge control's property page: dialog 200, "General", a note and
// no fields.
#pragma once
#include "platform/ui/property_sheet.h"

class CDdebridgePropPage : public ui::CPropertyPage {
 public:
  CDdebridgePropPage();
};
