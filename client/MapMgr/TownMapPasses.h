#pragma once

class IKepEngine;

// The opaque and translucent passes of a town map with its pond and fruit trees, as the house
// room and the quest map draw them: the pond's fish and the map's opaque models with fog, the
// trees and fruit, then the map's translucent models blended; blending is off again after.
void RenderTownMapPasses(IKepEngine* engine);
