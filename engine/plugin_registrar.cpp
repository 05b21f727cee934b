#include "plugin_registrar.h"
