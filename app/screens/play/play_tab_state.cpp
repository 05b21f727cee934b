/*
 * Looks up the play page's two links with `find`, as either may be absent.
 */
#include "screens/play/play_tab_state.h"

PlayTabDeps PlayTabState::resolveDeps(ServiceLocator &services)
{
    return {.roomTransport = services.find<QuizRoomTransportLink>().get(),
            .questions = services.find<QuestionServiceLink>().get()};
}
