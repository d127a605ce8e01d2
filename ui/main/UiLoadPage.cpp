#include "ui/main/UiLoadPage.h"
