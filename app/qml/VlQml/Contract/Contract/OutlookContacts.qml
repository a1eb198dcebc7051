// The Outlook import page.
import QtQuick 2.15
import VlImpl 1.0

ContactsImportPage {
    id: page
    objectName: "OutlookContacts"
    pageKey: "OutlookContacts"
    impl: OutlookContactsImpl {}
}
