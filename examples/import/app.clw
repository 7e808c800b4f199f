! A customer window: the source the string manager's import reads.
  PROGRAM

  MAP
  END

Customers    WINDOW('Customer Details'),AT(,,240,150),CENTER,GRAY,SYSTEM
               MENUBAR
                 MENU('&File'),USE(?FileMenu)
                   ITEM('&Save'),USE(?SaveItem),MSG('Save the customer')
                   ITEM('E&xit'),USE(?ExitItem),MSG('Close the window') ! leaves without saving
                 END
               END
               PROMPT('&Name:'),AT(8,8),USE(?NamePrompt)
               ENTRY(@s30),AT(80,8,120),USE(Cus:Name),TIP('The customer''s full name')
               PROMPT('Date of &birth:'),AT(8,24),USE(?BornPrompt)
               ENTRY(@D2),AT(80,24,60),USE(Cus:Born)
               LIST,AT(8,42,224,80),USE(?OrderList),FROM('Open|#O|Shipped|#S|Paid|#P'), |
                 FORMAT('60L(2)|M~Order~@s20@50R(2)|M~Date~@d2@48R(2)|M~Amount~@s12@')
               BUTTON('&OK'),AT(140,130,44,14),USE(?OkButton),TIP('Save and close'),DEFAULT
               BUTTON('Cancel'),AT(188,130,44,14),USE(?CancelButton),TIP('Close without ' & |
                 'saving')
             END

  CODE
  OPEN(Customers)
  ACCEPT
	CASE ACCEPTED()
	OF ?OkButton
		IF MESSAGE('Save the changes?','Customer Details',ICON:Question,BUTTON:Yes+BUTTON:No) = BUTTON:Yes
			POST(EVENT:CloseWindow)
		END
	END
  END
