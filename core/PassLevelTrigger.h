// Marks the hole marker: the object moved onto the hole tile at every level load.
#pragma once

#include "platform/scene.h"

// No behaviour of its own: the block recognises the hole by its "PassLevel" trigger object,
// and the level load moves this marker onto the hole.
class PassLevelTrigger : public tb::Component {};
