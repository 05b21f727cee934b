import QtQuick
import Tamsel

// "Your community profile" as a page of its own, opened from the forum home.
ForumPage {
    id: page
    title: "Your community profile"
    screen: form.profile
    holdsBack: !form.profile.canLeaveFreely
    onBackRequested: form.profile.leave()

    ForumProfileForm {
        id: form
        onCloseRequested: page.close()
    }
}
