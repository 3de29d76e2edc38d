#include "menu/UIHandlerV2.h"

int UIHandlerV2::lvlnumber = 0;
platform::Handle<UIHandlerV2> UIHandlerV2::instance;
