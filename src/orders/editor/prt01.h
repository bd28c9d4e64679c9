#pragma once

#include "platform/ui/form.h"

// prt01 "Stampanti": the notice "Stampa In Corso..." shown while an order prints.
class prt01 : public Form
{
    Q_OBJECT
public:
    explicit prt01(QWidget *parent = nullptr);
};
