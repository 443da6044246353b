// The application's data names moved to the flat shell, where the dialogs
// reach them too.
#pragma once
#include "shell/app_paths.h"
