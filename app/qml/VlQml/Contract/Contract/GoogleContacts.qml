// The Google import page.
import QtQuick 2.15
import VlImpl 1.0

ContactsImportPage {
    id: page
    objectName: "GoogleContacts"
    pageKey: "GoogleContacts"
    impl: GoogleContactsImpl {}
}
