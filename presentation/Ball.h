// A marker component scenes put on an object; it has no behaviour.
#pragma once

#include "platform/scene.h"

class Ball : public tb::Component {};
