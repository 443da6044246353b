/*
 * Lays out one fixed, word-wrapped note, inset 7 units on each side of the 250 by 62 page.
 */
#include "ddebridge/ddebridge_proppage.h"

#include <QLabel>

CDdebridgePropPage::CDdebridgePropPage() : CPropertyPage(200, "General", 250, 62) {
  auto* note = ui::place(
      this, new QLabel("This windowless ActiveX control provides a 32 bit wrapper around simlink."),
      -1, 7, 7, 236, 48);
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}
