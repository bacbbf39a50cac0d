// Placeholder: being written.
#pragma once
#include "platform/kernel32.h"
